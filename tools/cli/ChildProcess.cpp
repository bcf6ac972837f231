#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>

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

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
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
    const int error = ::posix_spawn(&m_pid, program.c_str(), &spawn.actions, nullptr, argv.data(), environ);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        throw std::system_error(error, std::generic_category(), "start " + program);
    }
    m_output = pipeFds[0];
}

ChildProcess::~ChildProcess()
{
    if (m_output >= 0)
        ::close(m_output);
    if (!m_reaped) {
        ::kill(m_pid, SIGKILL);
        Wait();
    }
}

std::vector<std::string> ChildProcess::ReadLines()
{
    std::vector<std::string> lines;
    if (m_output < 0)
        return lines;
    char chunk[4096];
    ssize_t got = 0;
    do {
        got = ::read(m_output, chunk, sizeof chunk);
    } while (got < 0 && errno == EINTR);
    if (got > 0)
        m_partial.append(chunk, static_cast<std::size_t>(got));
    for (std::size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
        lines.push_back(m_partial.substr(0, end));
        m_partial.erase(0, end + 1);
    }
    if (got <= 0) {
        if (!m_partial.empty())
            lines.push_back(std::exchange(m_partial, {}));
        ::close(m_output);
        m_output = -1;
    }
    return lines;
}

void ChildProcess::Signal(int signal) const
{
    if (!m_reaped)
        ::kill(m_pid, signal);
}

int ChildProcess::Wait()
{
    if (m_reaped)
        return m_status;
    int status = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(m_pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    m_reaped = true;
    if (got < 0)
        m_status = -1;
    else
        m_status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return m_status;
}
