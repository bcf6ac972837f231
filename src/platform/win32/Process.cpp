// Arguments, the program's name and the environment are UTF-8, as the
// station's texts are (platform/Utf8Arguments.h); the command line is built
// in UTF-16 from them, so a child gets every name whatever the code page.
#include "platform/Process.h"

#include "platform/win32/QuotedWord.h"
#include "platform/win32/StopEvent.h"
#include "platform/win32/SystemMessage.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cwchar>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace vantrel {

namespace {

// How often AwaitOutput looks at the pipes: an anonymous pipe cannot be
// waited on, only looked into.
constexpr auto kPeekInterval = std::chrono::milliseconds(10);
// The status of a child killed, as SIGKILL leaves it on Linux.
constexpr int kKilledStatus = 128 + 9;

// Closes a kernel handle however the start ends.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle() { Close(); }
    Handle(Handle&& other) noexcept : m_handle(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept
    {
        Close();
        m_handle = other.Release();
        return *this;
    }
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Release() { return std::exchange(m_handle, nullptr); }
    void Close()
    {
        if (Valid())
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle;
};

[[noreturn]] void Fail(const std::string& what)
{
    const DWORD error = GetLastError();
    throw std::system_error(static_cast<int>(error), std::system_category(), what + ": " + SystemMessage(error));
}

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring CommandLine(const std::vector<std::string>& arguments)
{
    std::wstring line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? L"" : L" ") + QuotedWord(Wide(argument));
    return line;
}

// A job whose last handle closing ends every process in it: should the
// parent die, its children die with it, as they would not by themselves.
Handle KillOnCloseJob()
{
    Handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job.Valid())
        Fail("job object");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        Fail("job object");
    return job;
}

// The handles the child inherits, and only those: the null device as its
// input, and where its output and error go.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : m_handles(std::move(handles))
    {
        // A handle named twice in the list fails the start.
        std::sort(m_handles.begin(), m_handles.end());
        m_handles.erase(std::unique(m_handles.begin(), m_handles.end()), m_handles.end());
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_storage.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size))
            Fail("attribute list");
        m_list = list;
        if (!UpdateProcThreadAttribute(m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_handles.data(),
                                       m_handles.size() * sizeof(HANDLE), nullptr, nullptr))
            Fail("attribute list");
    }
    ~InheritedHandles()
    {
        if (m_list)
            DeleteProcThreadAttributeList(m_list);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return m_list; }

private:
    std::vector<HANDLE> m_handles; // the list points here
    std::vector<char> m_storage;
    LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
};

// The inheritable handles of the child's standard streams, and the ones
// made for them, closed however the start ends.
class StandardStreams {
public:
    StandardStreams(const Process::Options& options, HANDLE pipeEnd)
        : m_null(Opened(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &m_inheritable, OPEN_EXISTING, 0, nullptr),
                        "null device")),
          m_output(HandleOf(options.output, STD_OUTPUT_HANDLE, pipeEnd)),
          m_errors(options.errors ? HandleOf(*options.errors, STD_ERROR_HANDLE, pipeEnd) : m_output)
    {
    }

    HANDLE Input() const { return m_null; }
    HANDLE Output() const { return m_output; }
    HANDLE Errors() const { return m_errors; }

private:
    HANDLE Opened(HANDLE handle, const std::string& what)
    {
        Handle held(handle);
        if (!held.Valid())
            Fail(what);
        m_opened.push_back(std::move(held));
        return handle;
    }

    HANDLE HandleOf(const Process::Stream& stream, DWORD standard, HANDLE pipeEnd)
    {
        switch (stream.to) {
        case Process::Stream::To::Pipe:
            return pipeEnd;
        case Process::Stream::To::File:
            return Opened(CreateFileW(stream.file.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &m_inheritable,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
                          "open " + stream.file.string());
        case Process::Stream::To::Parent:
            return ParentCopy(standard);
        case Process::Stream::To::Null:
            break;
        }
        return m_null;
    }

    // An inheritable copy of the parent's own stream; the null device when
    // it has none (a program without a console).
    HANDLE ParentCopy(DWORD standard)
    {
        HANDLE copy = nullptr;
        const HANDLE own = GetStdHandle(standard);
        if (own == nullptr || own == INVALID_HANDLE_VALUE ||
            !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
            return m_null;
        return Opened(copy, "standard stream");
    }

    SECURITY_ATTRIBUTES m_inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    std::vector<Handle> m_opened;
    HANDLE m_null;
    HANDLE m_output;
    HANDLE m_errors;
};

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The parent's environment block with the changes made; names are the same
// whatever their case.
std::wstring EnvironmentBlock(const std::map<std::string, std::string>& changes)
{
    std::vector<std::wstring> changed;
    for (const auto& change : changes)
        changed.push_back(Wide(change.first));
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; entry && *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring text = entry;
        // The names of the drives' folders begin with '=' ("=C:=C:\dir").
        const std::wstring name = text.substr(0, text.find(L'=', 1));
        if (std::none_of(changed.begin(), changed.end(), [&](const std::wstring& c) { return SameName(c, name); }))
            block += text + L'\0';
    }
    FreeEnvironmentStringsW(strings);
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            block += Wide(name) + L'=' + Wide(value) + L'\0';
    }
    // Ended by an empty entry, even when it holds none.
    if (block.empty())
        block += L'\0';
    return block + L'\0';
}

} // namespace

struct Process::Native {
    Handle job;
    Handle process;
    DWORD id = 0;
    Handle output; // closed once the output has ended
    std::optional<int> status;
};

Process::Process(const std::string& program, const std::vector<std::string>& arguments, const Options& options)
    : m_native(std::make_unique<Native>())
{
    Handle output;
    Handle childEnd;
    const bool piped =
        options.output.to == Stream::To::Pipe || (options.errors && options.errors->to == Stream::To::Pipe);
    if (piped) {
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
            Fail("pipe");
        output = Handle(readEnd);
        childEnd = Handle(writeEnd);
        // The read end stays with the parent alone.
        SetHandleInformation(output.Get(), HANDLE_FLAG_INHERIT, 0);
    }
    const StandardStreams streams(options, childEnd.Get());
    const InheritedHandles inherited({streams.Input(), streams.Output(), streams.Errors()});
    Handle job = KillOnCloseJob();

    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = streams.Input();
    startup.StartupInfo.hStdOutput = streams.Output();
    startup.StartupInfo.hStdError = streams.Errors();
    startup.lpAttributeList = inherited.List();
    std::wstring line = CommandLine(arguments);
    std::filesystem::path application = Wide(program);
    // Taken from the child's working directory, as on Linux.
    if (application.is_relative() && !options.directory.empty())
        application = options.directory / application;
    std::wstring environment;
    if (!options.environment.empty())
        environment = EnvironmentBlock(options.environment);
    PROCESS_INFORMATION info = {};
    // Suspended until it is in the job, so that nothing it starts escapes;
    // in a process group of its own, so that a Ctrl+Break reaches it alone.
    if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT |
                            CREATE_UNICODE_ENVIRONMENT,
                        environment.empty() ? nullptr : environment.data(),
                        options.directory.empty() ? nullptr : options.directory.c_str(), &startup.StartupInfo,
                        &info))
        Fail("start " + program);
    Handle process(info.hProcess);
    const Handle thread(info.hThread);
    if (!AssignProcessToJobObject(job.Get(), process.Get())) {
        TerminateProcess(process.Get(), 1);
        Fail("start " + program);
    }
    ResumeThread(thread.Get());
    m_native->job = std::move(job);
    m_native->process = std::move(process);
    m_native->id = info.dwProcessId;
    m_native->output = std::move(output);
}

Process::~Process()
{
    m_native->output.Close();
    // The child if it still runs, and whatever it left in its job.
    Kill();
    Wait();
}

bool Process::OutputOpen() const
{
    return m_native->output.Valid();
}

std::size_t Process::ReadOutput(char* buffer, std::size_t size)
{
    DWORD got = 0;
    if (ReadFile(m_native->output.Get(), buffer, static_cast<DWORD>(size), &got, nullptr) && got > 0)
        return got;
    // The child and everything that held its output have ended.
    m_native->output.Close();
    return 0;
}

void Process::Stop(int signal) const
{
    // A station watches its StopEvent; another program gets a Ctrl+Break.
    // Without a console to share there is no Ctrl+Break to send: the child
    // is ended as it stands, as if the signal had ended it.
    if (!StopEvent::Set(m_native->id) && !GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, m_native->id))
        TerminateJobObject(m_native->job.Get(), 128 + signal);
}

void Process::Kill() const
{
    TerminateJobObject(m_native->job.Get(), kKilledStatus);
}

int Process::Wait()
{
    return *Wait(std::chrono::milliseconds(INFINITE));
}

std::optional<int> Process::Wait(std::chrono::milliseconds bound)
{
    Native& child = *m_native;
    if (child.status)
        return child.status;
    // INFINITE itself waits for ever.
    const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(bound.count(), 0, INFINITE);
    const DWORD waited = WaitForSingleObject(child.process.Get(), static_cast<DWORD>(milliseconds));
    if (waited == WAIT_TIMEOUT)
        return std::nullopt;
    DWORD code = 0;
    child.status = waited == WAIT_OBJECT_0 && GetExitCodeProcess(child.process.Get(), &code) ? static_cast<int>(code)
                                                                                           : -1;
    return child.status;
}

int Process::Pid() const
{
    return static_cast<int>(m_native->id);
}

std::vector<std::size_t> Process::AwaitOutput(const std::vector<Process*>& children,
                                                   std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::vector<std::size_t> ready;
    for (;;) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            DWORD waiting = 0;
            // A pipe whose writers have all gone fails the look: its end is there to read.
            if (!PeekNamedPipe(children[i]->m_native->output.Get(), nullptr, 0, nullptr, &waiting, nullptr) ||
                waiting > 0)
                ready.push_back(i);
        }
        if (!ready.empty() || std::chrono::steady_clock::now() >= deadline)
            return ready;
        std::this_thread::sleep_for(kPeekInterval);
    }
}

std::string Process::OwnProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            throw std::runtime_error("the program's own file is not known: " + SystemMessage(GetLastError()));
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

} // namespace vantrel
