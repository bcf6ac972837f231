#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!extra.contains(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [name, value] : extra)
        env.push_back(name + "=" + value);
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void BecomeChild(pid_t parent, char* const* argv, char* const* envp, const char* workDir,
                              const char* outFile, const char* errFile)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outFile, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    const int err = ::open(errFile, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
        ::_exit(127);
    if (*workDir && ::chdir(workDir) != 0)
        ::_exit(127);
    ::execvpe(argv[0], argv, envp);
    ::_exit(127);
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Setup& setup)
{
    std::vector<std::string> args = argv;
    std::vector<std::string> env = MergedEnvironment(setup.env);
    const std::vector<char*> argPointers = Pointers(args);
    const std::vector<char*> envPointers = Pointers(env);
    const std::string out = setup.outFile.empty() ? "/dev/null" : setup.outFile;
    const std::string err = setup.errFile.empty() ? "/dev/null" : setup.errFile;
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (m_pid == 0)
        BecomeChild(parent, argPointers.data(), envPointers.data(), setup.workDir.c_str(), out.c_str(), err.c_str());
}

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Running()
{
    return Wait(std::chrono::milliseconds(0)) == -1 && m_pid > 0;
}

int ChildProcess::Wait(std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (m_pid > 0) {
        int status = 0;
        const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
        if (got == m_pid || (got < 0 && errno != EINTR)) {
            m_pid = -1;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_status;
}

int ChildProcess::Stop(std::chrono::milliseconds grace)
{
    if (m_pid <= 0)
        return m_status;
    ::kill(m_pid, SIGTERM);
    if (Wait(grace) >= 0)
        return m_status;
    ::kill(m_pid, SIGKILL);
    Wait(std::chrono::seconds(10));
    return -1;
}

int RunToEnd(const std::vector<std::string>& argv, const ChildProcess::Setup& setup, std::chrono::milliseconds bound)
{
    ChildProcess child(argv, setup);
    const int status = child.Wait(bound);
    if (status < 0)
        child.Stop(std::chrono::milliseconds(0));
    return status;
}
