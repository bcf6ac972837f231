#include "station/CRunnerProcess.h"
#include "platform/win32/QuotedWord.h"

#include <cerrno>
#include <utility>
#include <windows.h>

using vantrel::QuotedWord;

namespace {

// A runner the system cannot end (under wine, a Linux program) must not
// hang the station: its handles are closed after this wait all the same.
constexpr DWORD kEndWaitMs = 5000;

// Closes a kernel handle however the launch ends.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle()
    {
        if (m_handle && m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    Handle(Handle&& other) noexcept : m_handle(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept
    {
        Handle old(std::exchange(m_handle, other.Release()));
        return *this;
    }
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Release() { return std::exchange(m_handle, nullptr); }

private:
    HANDLE m_handle;
};

// The same values the Linux form reports, so that callers need not know
// which system started the runner.
int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        return ENOEXEC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EINVAL;
    }
}

// The runner's command line holds no program name (that is the application
// path): each argument follows a space, " Bat\gpsconfig50.xml Periodic".
std::string CommandLine(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& arg : args)
        line += ' ' + QuotedWord(arg);
    return line;
}

// A job whose last handle closing ends every process in it: should the
// station die, the runner and what it started die with it.
HANDLE KillOnCloseJob()
{
    Handle job(CreateJobObjectA(nullptr, nullptr));
    if (!job.Valid())
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return nullptr;
    return job.Release();
}

// The one handle the runner inherits, the null device for its three
// standard streams, named in the attribute list so that no other
// inheritable handle of the station's reaches it.
struct InheritedNull {
    Handle nul;
    HANDLE device = INVALID_HANDLE_VALUE; // the list points here
    std::vector<char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;

    InheritedNull()
    {
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        device = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr);
        if (device == INVALID_HANDLE_VALUE)
            return;
        nul = Handle(device);
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage.resize(size);
        auto* candidate = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if (!InitializeProcThreadAttributeList(candidate, 1, 0, &size))
            return;
        list = candidate;
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &device, sizeof device,
                                       nullptr, nullptr))
            Release();
    }
    ~InheritedNull() { Release(); }
    InheritedNull(const InheritedNull&) = delete;
    InheritedNull& operator=(const InheritedNull&) = delete;

    bool Ready() const { return list != nullptr; }

private:
    void Release()
    {
        if (list)
            DeleteProcThreadAttributeList(list);
        list = nullptr;
    }
};

} // namespace

struct CRunnerProcess::Child {
    Handle job;
    Handle process;
    DWORD id = 0;
};

CRunnerProcess::CRunnerProcess() = default;

CRunnerProcess::~CRunnerProcess()
{
    Stop();
}

int CRunnerProcess::LaunchLocked(const std::string& program, const std::vector<std::string>& args)
{
    Handle job(KillOnCloseJob());
    if (!job.Valid())
        return ErrnoOf(GetLastError());
    InheritedNull inherited;
    if (!inherited.Ready())
        return ErrnoOf(GetLastError());

    STARTUPINFOEXA startup = {};
    startup.StartupInfo.cb = sizeof startup;
    // The runner's window starts minimised and leaves the focus where it is.
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow = SW_SHOWMINNOACTIVE;
    // The runner's own output would mix into the station's.
    startup.StartupInfo.hStdInput = inherited.nul.Get();
    startup.StartupInfo.hStdOutput = inherited.nul.Get();
    startup.StartupInfo.hStdError = inherited.nul.Get();
    startup.lpAttributeList = inherited.list;

    std::string line = CommandLine(args);
    PROCESS_INFORMATION info = {};
    // Suspended until it is in the job, so that nothing it starts escapes.
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                        &info))
        return ErrnoOf(GetLastError());
    Handle process(info.hProcess);
    const Handle thread(info.hThread);
    if (!AssignProcessToJobObject(job.Get(), process.Get())) {
        const DWORD error = GetLastError();
        TerminateProcess(process.Get(), 0);
        return ErrnoOf(error);
    }
    ResumeThread(thread.Get());
    m_child = std::make_unique<Child>(Child{std::move(job), std::move(process), info.dwProcessId});
    return 0;
}

void CRunnerProcess::EndLocked()
{
    if (!m_child)
        return;
    TerminateJobObject(m_child->job.Get(), 0);
    WaitForSingleObject(m_child->process.Get(), kEndWaitMs);
    m_child.reset();
}

pid_t CRunnerProcess::Pid() const
{
    std::lock_guard lock(m_mutex);
    return m_child ? static_cast<pid_t>(m_child->id) : -1;
}
