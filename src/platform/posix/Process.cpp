// fork and exec rather than posix_spawn: only a forked child can ask to be
// killed when its parent dies (PR_SET_PDEATHSIG). Between the two the child
// makes async-signal-safe calls alone; everything they use is made first.
#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vantrel {

namespace {

// How often a bounded wait looks whether the child has ended.
constexpr auto kWaitInterval = std::chrono::milliseconds(5);

// A C string array over strings that outlive it, ended by a null pointer.
std::vector<char*> Pointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> Environment(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!changes.contains(text.substr(0, text.find('='))))
            entries.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            entries.push_back(name + "=" + value);
    }
    return entries;
}

// The file a shell would run for `program`: a name without '/' is the first
// executable file of that name in PATH.
std::string Located(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry is the working directory.
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return program;
}

// A standard stream as the child sets it up: the file to open (or none).
struct ChildStream {
    Process::Stream::To to;
    std::string file;
};

ChildStream ChildStreamOf(const Process::Stream& stream)
{
    return {stream.to, stream.to == Process::Stream::To::Null ? "/dev/null" : stream.file.string()};
}

void Close(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// In the child: reports errno on `report` and ends.
[[noreturn]] void Fail(int report)
{
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

// In the child: points descriptor `fd` where `stream` says.
void Direct(int fd, const ChildStream& stream, int pipeEnd, int report)
{
    using To = Process::Stream::To;
    if (stream.to == To::Parent)
        return;
    if (stream.to == To::Pipe) {
        if (::dup2(pipeEnd, fd) < 0)
            Fail(report);
        return;
    }
    const int opened = ::open(stream.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (opened < 0 || ::dup2(opened, fd) < 0)
        Fail(report);
}

// Everything the child needs between fork and exec, made beforehand.
struct ChildSetup {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string directory;
    ChildStream output;
    std::optional<ChildStream> errors;
};

// In the child: becomes the program, or reports why not on `report`.
[[noreturn]] void BecomeChild(const ChildSetup& setup, char* const* argv, char* const* envp, pid_t parent,
                              int pipeEnd, int report)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent died before the request was made.
    if (::getppid() != parent)
        ::_exit(127);
    ::setpgid(0, 0);
    // The signals as a program started from a shell finds them.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal)
        ::signal(signal, SIG_DFL);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0)
        Fail(report);
    Direct(STDOUT_FILENO, setup.output, pipeEnd, report);
    if (!setup.errors) {
        if (::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            Fail(report);
    } else {
        Direct(STDERR_FILENO, *setup.errors, pipeEnd, report);
    }
    if (!setup.directory.empty() && ::chdir(setup.directory.c_str()) != 0)
        Fail(report);
    // None of the parent's other files: they close at the exec.
    ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(setup.program.c_str(), argv, envp);
    Fail(report);
}

int StatusOf(const siginfo_t& info)
{
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

} // namespace

// The child is reaped only when the object goes: until then its id, and so
// its process group's, cannot pass to another process, and Stop and Kill
// can never reach a stranger.
struct Process::Native {
    pid_t pid = -1;
    int output = -1; // -1 once the output has ended
    std::optional<int> status;

    // Learns whether the child has ended, waiting for that unless `flags`
    // holds WNOHANG.
    bool Ended(int flags)
    {
        if (status)
            return true;
        siginfo_t info = {};
        int got = 0;
        do {
            got = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | flags);
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            status = -1;
        else if (info.si_pid != 0)
            status = StatusOf(info);
        return status.has_value();
    }
};

Process::Process(const std::string& program, const std::vector<std::string>& arguments, const Options& options)
    : m_native(std::make_unique<Native>())
{
    ChildSetup setup{Located(program),
                     arguments,
                     Environment(options.environment),
                     options.directory.string(),
                     ChildStreamOf(options.output),
                     options.errors ? std::optional(ChildStreamOf(*options.errors)) : std::nullopt};
    const std::vector<char*> argv = Pointers(setup.arguments);
    const std::vector<char*> envp = Pointers(setup.environment);
    const bool piped =
        options.output.to == Stream::To::Pipe || (options.errors && options.errors->to == Stream::To::Pipe);
    // Close-on-exec: no other child inherits these and keeps them open.
    int pipeFds[2] = {-1, -1};
    int reportFds[2] = {-1, -1};
    if (piped && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    if (::pipe2(reportFds, O_CLOEXEC) != 0) {
        const int error = errno;
        Close(pipeFds[0]);
        Close(pipeFds[1]);
        throw std::system_error(error, std::generic_category(), "pipe");
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        BecomeChild(setup, argv.data(), envp.data(), parent, pipeFds[1], reportFds[1]);
    const int forkError = errno;
    Close(pipeFds[1]);
    Close(reportFds[1]);
    int error = pid < 0 ? forkError : 0;
    if (pid > 0) {
        // Also here, so that Kill reaches the group however soon it comes.
        ::setpgid(pid, pid);
        // The report's end closes at the exec: nothing to read means the
        // program runs.
        ssize_t got = 0;
        do {
            got = ::read(reportFds[0], &error, sizeof error);
        } while (got < 0 && errno == EINTR);
        if (got != sizeof error)
            error = 0;
        else
            ::waitpid(pid, nullptr, 0);
    }
    Close(reportFds[0]);
    if (error != 0) {
        Close(pipeFds[0]);
        throw std::system_error(error, std::generic_category(), "start " + program);
    }
    m_native->pid = pid;
    m_native->output = pipeFds[0];
}

Process::~Process()
{
    Close(m_native->output);
    // The child if it still runs, and whatever it left in its group.
    Kill();
    while (::waitpid(m_native->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool Process::OutputOpen() const
{
    return m_native->output >= 0;
}

std::size_t Process::ReadOutput(char* buffer, std::size_t size)
{
    ssize_t got = 0;
    do {
        got = ::read(m_native->output, buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got > 0)
        return static_cast<std::size_t>(got);
    Close(m_native->output);
    return 0;
}

void Process::Stop(int signal) const
{
    ::kill(m_native->pid, signal);
}

void Process::Kill() const
{
    ::kill(-m_native->pid, SIGKILL);
    // The child may have left its group for one of its own making.
    ::kill(m_native->pid, SIGKILL);
}

int Process::Wait()
{
    m_native->Ended(0);
    return *m_native->status;
}

std::optional<int> Process::Wait(std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!m_native->Ended(WNOHANG)) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kWaitInterval, end - now));
    }
    return m_native->status;
}

int Process::Pid() const
{
    return m_native->pid;
}

std::vector<std::size_t> Process::AwaitOutput(const std::vector<Process*>& children,
                                              std::chrono::milliseconds bound)
{
    std::vector<pollfd> fds;
    for (const Process* child : children)
        fds.push_back({child->m_native->output, POLLIN, 0});
    ::poll(fds.data(), fds.size(), static_cast<int>(bound.count()));
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents != 0)
            ready.push_back(i);
    }
    return ready;
}

std::string Process::OwnProgram()
{
    return "/proc/self/exe";
}

} // namespace vantrel
