// Arguments, like main's argv and std::filesystem::path::string() here, are
// in the system's ANSI code page; the command line is built in UTF-16 from
// them.
#include "platform/Process.h"

#include "platform/win32/QuotedWord.h"
#include "platform/win32/SystemMessage.h"

#include <windows.h>

#include <csignal>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// How often AwaitOutput looks at the pipes: an anonymous pipe cannot be
// waited on, only looked into.
constexpr auto kPeekInterval = std::chrono::milliseconds(10);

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
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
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
// input, the pipe's write end as its output and error.
class InheritedHandles {
public:
    InheritedHandles(HANDLE input, HANDLE output) : m_handles{input, output}
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_storage.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size))
            Fail("attribute list");
        m_list = list;
        if (!UpdateProcThreadAttribute(m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_handles, sizeof m_handles,
                                       nullptr, nullptr))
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
    HANDLE m_handles[2];
    std::vector<char> m_storage;
    LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
};

} // namespace

struct Process::Native {
    Handle job;
    Handle process;
    DWORD id = 0;
    Handle output; // closed once the output has ended
    bool waited = false;
    int status = -1;
};

Process::Process(const std::string& program, const std::vector<std::string>& arguments)
    : m_native(std::make_unique<Native>())
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        Fail("pipe");
    Handle output(readEnd);
    const Handle childOutput(writeEnd);
    // The read end stays with the parent alone.
    SetHandleInformation(output.Get(), HANDLE_FLAG_INHERIT, 0);
    const Handle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                   OPEN_EXISTING, 0, nullptr));
    if (!input.Valid())
        Fail("null device");
    const InheritedHandles inherited(input.Get(), childOutput.Get());
    Handle job = KillOnCloseJob();

    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.Get();
    startup.StartupInfo.hStdOutput = childOutput.Get();
    startup.StartupInfo.hStdError = childOutput.Get();
    startup.lpAttributeList = inherited.List();
    std::wstring line = CommandLine(arguments);
    const std::wstring application = Wide(program);
    PROCESS_INFORMATION info = {};
    // Suspended until it is in the job, so that nothing it starts escapes;
    // in a process group of its own, so that a Ctrl+Break reaches it alone.
    if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                        &startup.StartupInfo, &info))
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
    if (!m_native->waited) {
        TerminateJobObject(m_native->job.Get(), 1);
        Wait();
    }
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

void Process::Stop() const
{
    if (m_native->waited)
        return;
    // Without a console to share there is no Ctrl+Break to send: the child
    // is ended as it stands, its trials unreported.
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, m_native->id))
        TerminateJobObject(m_native->job.Get(), 128 + SIGTERM);
}

int Process::Wait()
{
    Native& child = *m_native;
    if (child.waited)
        return child.status;
    DWORD code = 0;
    const bool known = WaitForSingleObject(child.process.Get(), INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(child.process.Get(), &code);
    child.waited = true;
    child.status = known ? static_cast<int>(code) : -1;
    return child.status;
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
