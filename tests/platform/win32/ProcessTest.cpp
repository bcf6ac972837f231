// Process on Windows: what the child started ended with its job.
#include "../ProcessEnds.h"
#include "platform/Process.h"
#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

using vantrel::Process;
using vantrel::ReadFileBytes;
using vantrel::TemporaryDirectory;

using namespace std::chrono_literals;

bool EndsWithin(int pid, std::chrono::milliseconds bound)
{
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return true;
    const bool ended = WaitForSingleObject(process, static_cast<DWORD>(bound.count())) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

namespace {

// The stand-in runner of the window's tests starts a grandchild as a
// program of its own would, and records its id.
TEST(ProcessWin32Test, KillEndsWhatTheChildStartedWithItsJob)
{
    const TemporaryDirectory dir("vantrel-process");
    const auto record = dir / "record.txt";
    Process::Options options;
    options.environment["VANTREL_RUNNER_RECORD"] = record.string();
    Process runner(VANTREL_RUNNER_CHILD, {"runner-child", "grandchild"}, options);
    // Generous: wine starts programs slowly on a shared machine.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (ReadFileBytes(record).find("done") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    const std::string text = ReadFileBytes(record);
    const auto at = text.find("grandchild=");
    ASSERT_NE(at, std::string::npos) << text;
    const int grandchild = std::stoi(text.substr(at + 11));
    ASSERT_NE(grandchild, 0) << text;
    ASSERT_FALSE(EndsWithin(grandchild, 0ms));
    runner.Kill();
    EXPECT_TRUE(EndsWithin(grandchild, 30s));
}

} // namespace
