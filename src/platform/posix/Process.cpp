#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace {

// The file actions of one spawn, released however the spawn ends.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

} // namespace

struct Process::Native {
    pid_t pid = -1;
    int output = -1; // -1 once the output has ended
    bool reaped = false;
    int status = -1;
};

Process::Process(const std::string& program, const std::vector<std::string>& arguments)
    : m_native(std::make_unique<Native>())
{
    int pipeFds[2];
    // Close-on-exec: no other child inherits this pipe and keeps it open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    SpawnActions spawn;
    // dup2 gives the child its own descriptors 1 and 2 without the flag.
    posix_spawn_file_actions_adddup2(&spawn.actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&spawn.actions, pipeFds[1], STDERR_FILENO);
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int error = ::posix_spawn(&m_native->pid, program.c_str(), &spawn.actions, nullptr, argv.data(), environ);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        throw std::system_error(error, std::generic_category(), "start " + program);
    }
    m_native->output = pipeFds[0];
}

Process::~Process()
{
    if (m_native->output >= 0)
        ::close(m_native->output);
    if (!m_native->reaped) {
        ::kill(m_native->pid, SIGKILL);
        Wait();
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
    ::close(m_native->output);
    m_native->output = -1;
    return 0;
}

void Process::Stop() const
{
    if (!m_native->reaped)
        ::kill(m_native->pid, SIGTERM);
}

int Process::Wait()
{
    Native& child = *m_native;
    if (child.reaped)
        return child.status;
    int status = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(child.pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    child.reaped = true;
    if (got < 0)
        child.status = -1;
    else
        child.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return child.status;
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
