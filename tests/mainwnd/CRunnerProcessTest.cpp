// The runner's process: a second start ends and reaps the first, so that a
// runner left hanging by a failed run never outlives the station's hold on it.
#include "mainwnd/CRunnerProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

namespace {

// Neither running nor a zombie waiting to be reaped.
bool Gone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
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
