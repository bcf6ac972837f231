#include "sim/SimProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vantrel::simtest {

std::string SimProcess::Executable()
{
    return VANTREL_SIM_EXE;
}

SimProcess::SimProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::string& deviceMap, const std::string& workDir)
{
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VANTREL_DEVICEMAP=", 18) != 0)
            env.emplace_back(*e);
    env.push_back("VANTREL_DEVICEMAP=" + deviceMap);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argvText{std::filesystem::path(program).filename().string()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const int rc = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    m_out = out[0];
    m_err = err[0];
    if (rc != 0)
        throw std::runtime_error("posix_spawn " + program + ": " + std::strerror(rc));
    ::fcntl(m_err, F_SETFL, O_NONBLOCK);
}

SimProcess::~SimProcess()
{
    Terminate();
    ::close(m_out);
    ::close(m_err);
}

std::map<std::string, std::string> SimProcess::ReadPorts(std::chrono::milliseconds timeout)
{
    std::string line;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{m_out, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char c;
        if (::read(m_out, &c, 1) != 1)
            return {};
        line += c;
    }
    std::map<std::string, std::string> ports;
    const auto object = nlohmann::json::parse(line);
    for (auto it = object.begin(); it != object.end(); ++it)
        ports[it.key()] = it.value().get<std::string>();
    return ports;
}

int SimProcess::Wait(std::chrono::milliseconds timeout)
{
    if (m_pid < 0)
        return m_status;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_status;
        }
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int SimProcess::Terminate(std::chrono::milliseconds timeout)
{
    if (m_pid < 0)
        return m_status;
    ::kill(m_pid, SIGTERM);
    const int status = Wait(timeout);
    if (status >= 0)
        return status;
    ::kill(m_pid, SIGKILL);
    Wait(std::chrono::seconds(10));
    return -1;
}

std::string SimProcess::Stderr()
{
    char buf[4096];
    ssize_t n;
    while ((n = ::read(m_err, buf, sizeof buf)) > 0)
        m_errText.append(buf, static_cast<std::size_t>(n));
    return m_errText;
}

} // namespace vantrel::simtest
