// Process on Linux: signals, and what the child started ended with its
// process group.
#include "../ProcessEnds.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using vantrel::Process;

using namespace std::chrono_literals;

bool EndsWithin(int pid, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        const auto close = text.rfind(')');
        // Gone, or a zombie that nobody has reaped yet: it runs no more.
        if (close == std::string::npos || text.compare(close + 1, 2, " Z") == 0)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

namespace {

TEST(ProcessPosixTest, StopSendsTheSignalToTheChild)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        Process sleeper(VANTREL_PROCESS_CHILD, {"process-child", "sleep"});
        sleeper.Stop(signal);
        EXPECT_EQ(sleeper.Wait(), 128 + signal);
    }
}

TEST(ProcessPosixTest, WhatTheChildLeftInItsGroupEndsWithIt)
{
    const struct {
        const char* name;
        const char* script;
        bool kill;  // killed while it waits; else it ends by itself
        int status;
    } rows[] = {
        {"killed", "sleep 600 & echo $!; wait", true, 128 + SIGKILL},
        {"ended by itself", "sleep 600 & echo $!", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int sleeper = 0;
        {
            // "sh" is found in PATH; its background job stays in its group.
            Process shell("sh", {"sh", "-c", row.script});
            std::vector<std::string> lines;
            while (lines.empty() && shell.OutputOpen())
                lines = shell.ReadLines();
            ASSERT_FALSE(lines.empty());
            sleeper = std::stoi(lines[0]);
            if (row.kill)
                shell.Kill();
            EXPECT_EQ(shell.Wait(), row.status);
            if (!row.kill) {
                EXPECT_FALSE(EndsWithin(sleeper, 0ms)) << "a child that ended leaves its group as it is";
            }
        }
        // Generous: the system ends it a moment after the signal.
        EXPECT_TRUE(EndsWithin(sleeper, 30s));
    }
}

} // namespace
