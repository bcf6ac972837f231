#include "station/CRunnerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The attributes and file actions of one spawn, released however it ends.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup()
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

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

    SpawnSetup setup;
    // Its own group: a Ctrl-C at the station's terminal reaches the station,
    // which ends the runner in order, and the group is ended as one.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    // The runner's own output would mix into the station's (monitor's JSON
    // lines). The station opens its files close-on-exec; whatever it
    // inherited without the flag is closed here, so the runner holds no
    // port, log or pipe of the station's.
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    // Each word is one argument as it stands: no shell ever sees it.
    const int error = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (error == 0)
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
