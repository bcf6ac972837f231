// The runner's process: a second start ends and reaps the first, so that a
// runner left hanging by a failed run never outlives the station's hold on it;
// a stop ends what the runner started too; the runner holds none of the
// station's files and writes into /dev/null.
#include "station/CRunnerProcess.h"

#include "station/StationLog.h"
#include "tests/support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using vantrel::ScopedWorkDir;
using vantrel::StationLog;

using namespace std::chrono_literals;

namespace {

// Neither running nor a zombie waiting to be reaped.
bool Gone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Ended: gone, or a zombie that some other parent has still to reap.
bool Ended(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return true;
    return stat.substr(stat.rfind(')') + 2, 1) == "Z";
}

// Within a bound: killed processes that are not ours are reaped by others,
// which a loaded machine may delay.
bool EndsWithin(pid_t pid, std::chrono::seconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!Ended(pid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    return Ended(pid);
}

// Where each open descriptor of a process leads; one that closes while it
// is read is left out.
std::map<int, std::string> Descriptors(pid_t pid)
{
    std::map<int, std::string> fds;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error)
            fds[std::stoi(entry.path().filename().string())] = target.string();
    }
    return fds;
}

// The descriptors once they equal `expected`, or as they are after `bound`.
// Just after its exec a program's loader and locale briefly hold files of
// their own; a descriptor the station left open would stay.
std::map<int, std::string> DescriptorsSettled(pid_t pid, const std::map<int, std::string>& expected,
                                              std::chrono::seconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    auto fds = Descriptors(pid);
    while (fds != expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
        fds = Descriptors(pid);
    }
    return fds;
}

TEST(CRunnerProcessTest, StartEndsAndReapsTheProcessStartedBefore)
{
    struct Row {
        const char* name;
        const char* program;
        std::vector<std::string> args;
    };
    const Row rows[] = {
        {"hanging", "/bin/sleep", {"600"}},
        {"ended by itself", "/bin/true", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRunnerProcess runner;
        ASSERT_TRUE(runner.Start(row.program, row.args));
        const pid_t first = runner.Pid();
        ASSERT_TRUE(runner.Start("/bin/sleep", {"600"}));
        EXPECT_TRUE(Gone(first));
        EXPECT_NE(runner.Pid(), first);
        runner.Stop();
    }
}

} // namespace

namespace {

TEST(CRunnerProcessTest, StopEndsEveryProcessTheRunnerStarted)
{
    // A child that stays in the runner's group and one that leaves it with
    // setsid: both hold what the runner held and must not outlive it.
    ScopedWorkDir dir;
    const auto pids = dir.Path() / "pids";
    CRunnerProcess runner;
    ASSERT_TRUE(runner.Start("/bin/sh", {"-c", "sleep 600 & echo $! > " + pids.string() +
                                                   "; setsid sleep 600 & echo $! >> " + pids.string() + "; wait"}));
    std::vector<pid_t> children;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (children.size() < 2 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
        std::ifstream in(pids);
        children.clear();
        for (pid_t pid = 0; in >> pid;)
            children.push_back(pid);
    }
    ASSERT_EQ(children.size(), 2u);
    const pid_t shell = runner.Pid();
    runner.Stop();
    EXPECT_TRUE(Gone(shell));
    for (const pid_t child : children)
        EXPECT_TRUE(EndsWithin(child, 10s)) << child;
}

TEST(CRunnerProcessTest, TheRunnerHoldsNullStreamsAndNoneOfTheStationsFiles)
{
    ScopedWorkDir dir;
    StationLog log;
    log.Open();
    ASSERT_TRUE(log.IsOpen());
    // Close-on-exec of its own: no other program the station starts holds it either.
    bool logSeen = false;
    for (const auto& [fd, target] : Descriptors(::getpid())) {
        if (target == (dir.Path() / "log.txt").string()) {
            logSeen = true;
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        }
    }
    EXPECT_TRUE(logSeen);
    CRunnerProcess runner;
    ASSERT_TRUE(runner.Start("/bin/sleep", {"600"}));
    const std::map<int, std::string> expected = {{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}};
    // Generous: a loaded machine may take long to load the program.
    EXPECT_EQ(DescriptorsSettled(runner.Pid(), expected, 10s), expected);
    runner.Stop();
}

} // namespace
