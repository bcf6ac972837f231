// The runner's process on Windows, with a stand-in runner (RunnerChild)
// copied to Bat\gps50.exe in a fresh working directory: its command line
// arrives as given; a start or a stop ends the runner and what it started;
// it holds the null device for its streams and none of the station's
// handles; a program that cannot run fails with the reason.
#include "station/CRunnerProcess.h"
#include "support/FileContents.h"
#include "support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <windows.h>

using vantrel::ReadFileBytes;
using vantrel::ScopedWorkDir;

using namespace std::chrono_literals;

namespace {

// The stand-in's record: its key=value lines, the arguments in order.
struct Record {
    std::string line;
    std::vector<std::string> args;
    std::map<std::string, std::string> values;
};

class CRunnerProcessTest : public ::testing::Test {
protected:
    CRunnerProcessTest()
    {
        std::filesystem::create_directory("Bat");
        std::filesystem::copy_file(StandIn(), "Bat/gps50.exe");
        std::ofstream("Bat/gpsconfig50.xml") << "<config/>\n";
        Recording(true);
    }
    ~CRunnerProcessTest() override
    {
        Recording(false);
        SetEnvironmentVariableA("VANTREL_RUNNER_PROBE", nullptr);
    }

    // The stand-in is built beside this test program.
    static std::filesystem::path StandIn()
    {
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, sizeof self);
        return std::filesystem::path(self).parent_path() / "vantrel_runner_child.exe";
    }

    // Whether runners started from now on write their record.
    void Recording(bool on)
    {
        SetEnvironmentVariableA("VANTREL_RUNNER_RECORD", on ? m_record.string().c_str() : nullptr);
    }

    // Waits for the stand-in's complete record, and takes it for the next
    // start. The bound is generous: wine starts a program in well under a
    // second, but the machine is shared and loaded.
    Record TakeRecord()
    {
        Record record;
        const auto end = std::chrono::steady_clock::now() + 60s;
        std::string text;
        while (text.find("done\n") == std::string::npos && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
            text = ReadFileBytes(m_record);
        }
        EXPECT_NE(text.find("done\n"), std::string::npos) << "no record from the runner";
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            const auto equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = line.substr(0, equals);
            const std::string value = line.substr(equals + 1);
            if (key == "line")
                record.line = value;
            else if (key == "arg")
                record.args.push_back(value);
            else
                record.values[key] = value;
        }
        std::error_code ignored;
        std::filesystem::remove(m_record, ignored);
        return record;
    }

    ScopedWorkDir m_dir;
    std::filesystem::path m_record = m_dir.Path() / "record.txt";
};

// A handle to wait for a process's end; null when it has ended already.
HANDLE Watch(DWORD id)
{
    return OpenProcess(SYNCHRONIZE, FALSE, id);
}

// Within a bound: a job's processes end one by one, which a loaded machine
// may delay.
bool EndsWithin(HANDLE process, std::chrono::milliseconds bound)
{
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, static_cast<DWORD>(bound.count())) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

TEST_F(CRunnerProcessTest, TheCommandLineArrivesAsGiven)
{
    const struct {
        const char* program;
        std::vector<std::string> args;
        const char* line; // the whole command line when the words are plain
    } rows[] = {
        {"Bat\\gps50.exe", {"Bat\\gpsconfig50.xml", "Periodic"}, " Bat\\gpsconfig50.xml Periodic"},
        {"Bat/gps50.exe", {"Bat\\gpsconfig50.xml", "Cold_Starts"}, " Bat\\gpsconfig50.xml Cold_Starts"},
        {"Bat\\gps50.exe", {"two words", "a \"quote\"", "end\\", "", "back\\\\slash"}, nullptr},
    };
    CRunnerProcess runner;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.back());
        ASSERT_TRUE(runner.Start(row.program, row.args)) << runner.LastError();
        EXPECT_EQ(runner.LastError(), 0);
        EXPECT_GT(runner.Pid(), 0);
        const Record record = TakeRecord();
        if (row.line) {
            EXPECT_EQ(record.line, row.line);
        }
        EXPECT_EQ(record.args, row.args);
    }
    runner.Stop();
    EXPECT_EQ(runner.Pid(), -1);
}

TEST_F(CRunnerProcessTest, StartAndStopEndTheRunnerWithEveryProcessItStarted)
{
    const struct {
        const char* name;
        void (*end)(CRunnerProcess&);
    } rows[] = {
        {"a second start",
         [](CRunnerProcess& runner) { runner.Start("Bat\\gps50.exe", {"Bat\\gpsconfig50.xml", "Periodic"}); }},
        {"a stop", [](CRunnerProcess& runner) { runner.Stop(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Recording(true);
        CRunnerProcess runner;
        ASSERT_TRUE(runner.Start("Bat\\gps50.exe", {"Bat\\gpsconfig50.xml", "grandchild"}));
        const pid_t first = runner.Pid();
        const DWORD grandchild = std::stoul(TakeRecord().values.at("grandchild"));
        ASSERT_NE(grandchild, 0u);
        HANDLE runnerProcess = Watch(static_cast<DWORD>(first));
        HANDLE grandchildProcess = Watch(grandchild);
        // A runner started here records nothing, so no record outlives the row.
        Recording(false);
        row.end(runner);
        // The runner itself has ended when the start or stop returns.
        EXPECT_TRUE(EndsWithin(runnerProcess, 0ms));
        EXPECT_TRUE(EndsWithin(grandchildProcess, 10s));
        EXPECT_NE(runner.Pid(), first);
    }
}

TEST_F(CRunnerProcessTest, TheRunnerHoldsTheNullDeviceAndNoneOfTheStationsHandles)
{
    // Inheritable on purpose: only the runner's start can keep it back.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    const HANDLE file = CreateFileA((m_dir.Path() / "station.log").string().c_str(), GENERIC_WRITE, 0,
                                    &inheritable, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetEnvironmentVariableA("VANTREL_RUNNER_PROBE",
                            std::to_string(reinterpret_cast<std::uintptr_t>(file)).c_str());
    CRunnerProcess runner;
    ASSERT_TRUE(runner.Start("Bat\\gps50.exe", {"Bat\\gpsconfig50.xml", "Periodic"}));
    const Record record = TakeRecord();
    runner.Stop();
    CloseHandle(file);
    EXPECT_EQ(record.values.at("streams"), "char char char");
    EXPECT_EQ(record.values.at("probe"), "free");
}

TEST_F(CRunnerProcessTest, AProgramThatCannotRunFailsWithTheReason)
{
    const struct {
        const char* program;
        int error;
    } rows[] = {
        {"Bat\\gps51.exe", ENOENT},
        {"Nowhere\\gps50.exe", ENOENT},
        // No extension is assumed: the program is named as it is on disk.
        {"Bat\\gps50", ENOENT},
        {"Bat\\gpsconfig50.xml", ENOEXEC},
    };
    CRunnerProcess runner;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        EXPECT_FALSE(runner.Start(row.program, {"Bat\\gpsconfig50.xml", "Periodic"}));
        EXPECT_EQ(runner.LastError(), row.error);
        EXPECT_EQ(runner.Pid(), -1);
    }
}

} // namespace
