#include "station/CRunnerProcess.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Every runner is forked on this one thread, which lives as long as the
// process: a runner asks to be killed when its parent dies, and Linux sends
// that signal when the thread that forked it ends, not only the process.
class ForkThread {
public:
    static ForkThread& Instance()
    {
        // Never destroyed: it must outlive every station, to the process's end.
        static ForkThread* const thread = new ForkThread;
        return *thread;
    }

    int Run(std::function<int()> task)
    {
        std::packaged_task<int()> job(std::move(task));
        std::future<int> result = job.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        return result.get();
    }

private:
    ForkThread() : m_thread([this] { Serve(); }) { m_thread.detach(); }

    [[noreturn]] void Serve()
    {
        for (;;) {
            std::packaged_task<int()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<int()>> m_jobs;
    std::thread m_thread;
};

// In the child: becomes the runner, or reports errno on `report` and ends.
// Async-signal-safe calls alone: the station has other threads.
[[noreturn]] void BecomeRunner(const char* program, char* const* argv, pid_t parent, int report, int maxFd)
{
    // Should the station be killed, the runner goes with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    // Its own group: a Ctrl-C at the station's terminal reaches the station,
    // which ends the runner in order, and the group is ended as one.
    ::setpgid(0, 0);
    // The runner's own output would mix into the station's (monitor's JSON
    // lines), and it holds no port, log or pipe of the station's.
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0 ||
        ::dup2(null, STDERR_FILENO) < 0) {
        const int error = errno;
        [[maybe_unused]] const auto written = ::write(report, &error, sizeof error);
        ::_exit(127);
    }
    const auto first = static_cast<unsigned>(STDERR_FILENO + 1);
    const auto kept = static_cast<unsigned>(report);
    const bool closed = (kept == first || ::close_range(first, kept - 1, 0) == 0) && ::close_range(kept + 1, ~0U, 0) == 0;
    for (int fd = STDERR_FILENO + 1; !closed && fd < maxFd; ++fd) {
        if (fd != report)
            ::close(fd);
    }
    // The signals as a program started from a shell finds them.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal)
        ::signal(signal, SIG_DFL);
    // Each word is one argument as it stands: no shell ever sees it.
    ::execve(program, argv, environ);
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// Forks and executes the runner; its pid, or -1 with the errno in `error`.
pid_t ForkRunner(const std::string& program, char* const* argv, int& error)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    rlimit files{};
    const int maxFd = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                          ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20))
                          : 1 << 16;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        BecomeRunner(program.c_str(), argv, parent, report[1], maxFd);
    ::close(report[1]);
    error = pid < 0 ? errno : 0;
    if (pid > 0) {
        // Nothing comes when the exec succeeded: the pipe closed with it.
        int reported = 0;
        ssize_t got = 0;
        while ((got = ::read(report[0], &reported, sizeof reported)) < 0 && errno == EINTR) {
        }
        if (got == static_cast<ssize_t>(sizeof reported)) {
            error = reported;
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    ::close(report[0]);
    return error == 0 ? pid : -1;
}

// The parent of every process, from /proc/PID/stat.
std::multimap<pid_t, pid_t> ChildrenByParent()
{
    std::multimap<pid_t, pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // The command name in parentheses may hold anything: the state and
        // the parent follow its last closing parenthesis.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2)
            children.emplace(parent, std::stoi(name));
    }
    return children;
}

// The descendants of `root` that are alive now, `root` not included.
std::set<pid_t> DescendantsOf(pid_t root)
{
    const auto children = ChildrenByParent();
    std::set<pid_t> found;
    std::vector<pid_t> pending = {root};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            if (found.insert(it->second).second)
                pending.push_back(it->second);
        }
    }
    return found;
}

// Freezes the runner and everything it started, so that none can start
// more while they are found; a process that forked just before it stopped
// is found in the next pass. Children that left the runner's group with
// setsid are found through their parents.
std::set<pid_t> FreezeTree(pid_t root)
{
    constexpr int kMaxPasses = 20;
    std::set<pid_t> frozen = {root};
    ::kill(root, SIGSTOP);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool grew = false;
        for (const pid_t pid : DescendantsOf(root)) {
            if (frozen.insert(pid).second) {
                ::kill(pid, SIGSTOP);
                grew = true;
            }
        }
        if (!grew)
            break;
    }
    return frozen;
}

} // namespace

struct CRunnerProcess::Child {
    pid_t pid = -1;
};

CRunnerProcess::CRunnerProcess() = default;

CRunnerProcess::~CRunnerProcess()
{
    Stop();
}

int CRunnerProcess::LaunchLocked(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int error = 0;
    pid_t pid = -1;
    try {
        pid = ForkThread::Instance().Run([&] { return static_cast<int>(ForkRunner(program, argv.data(), error)); });
    } catch (const std::system_error& failure) {
        // The thread that forks runners could not be started (a limit of
        // memory or threads): no runner, for that reason.
        return failure.code().value();
    }
    if (pid > 0)
        m_child = std::make_unique<Child>(Child{pid});
    return error;
}

void CRunnerProcess::EndLocked()
{
    if (!m_child)
        return;
    const pid_t runner = m_child->pid;
    const std::set<pid_t> tree = FreezeTree(runner);
    ::kill(-runner, SIGKILL);
    for (const pid_t pid : tree)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(runner, &status, 0) < 0 && errno == EINTR) {
    }
    m_child.reset();
}

pid_t CRunnerProcess::Pid() const
{
    std::lock_guard lock(m_mutex);
    return m_child ? m_child->pid : -1;
}
