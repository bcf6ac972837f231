#include "mainwnd/CRunnerProcess.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

CRunnerProcess::~CRunnerProcess()
{
    Stop();
}

bool CRunnerProcess::Start(const std::string& program, const std::vector<std::string>& args)
{
    std::lock_guard lock(m_mutex);
    // A runner left by a failed run (hanging, or crashed and not yet
    // reaped) would otherwise outlive its pid here: end it first.
    StopLocked();
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // Each word is one argument as it stands: no shell ever sees it.
    const int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    m_lastError = error;
    if (error != 0)
        return false;
    m_pid = pid;
    return true;
}

void CRunnerProcess::Stop()
{
    std::lock_guard lock(m_mutex);
    StopLocked();
}

void CRunnerProcess::StopLocked()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

pid_t CRunnerProcess::Pid() const
{
    std::lock_guard lock(m_mutex);
    return m_pid;
}

int CRunnerProcess::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}
