// The RX30's external runner missing, not executable, crashing or hanging:
// the bring-up fails with its status line, no runner process is left behind,
// and Run with a working runner reads again.
#include "StationFaultFixture.h"
#include "support/Pty.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>

using vantrel::Pty;
using vantrel::ReadFileBytes;
using vantrel::WriteFileBytes;

namespace fs = std::filesystem;

namespace {

struct RunnerFault {
    const char* name;
    // The file Bat/gps50; none when missing.
    std::optional<std::string> script;
    fs::perms mode;
    const char* statusLine;
};

constexpr const char* kStartFailed = "[FAIL:] Run GPS NMEA output fail!please check.";
constexpr const char* kNoNmea = "[FAIL:] No GPS NMEA output!please check.";

bool ProcessAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

using RunnerFaultTest = StationFaultFixture;

TEST_F(RunnerFaultTest, BringUpFailsWithItsStatusLineAndAWorkingRunnerRecovers)
{
    const fs::perms exec = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
    const std::vector<RunnerFault> faults = {
        {"missing", std::nullopt, fs::perms::none, kStartFailed},
        {"not executable", "#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write, kStartFailed},
        {"crashing", "#!/bin/sh\necho $$ > runner.pid\nkill -SEGV $$\n", exec, kNoNmea},
        {"hanging", "#!/bin/sh\necho $$ > runner.pid\nexec sleep 600\n", exec, kNoNmea},
    };
    // The runner stand-in writes NMEA through a null-modem pair: the station
    // hands it the PAIR port and reads the other end as its GPS port.
    const auto pair = StartSim({"pair"});
    ASSERT_EQ(pair.size(), 2u) << sim->Stderr();
    const Pty mainPort;
    fs::create_directory("Bat");
    MakeStation();
    UseRx30(pair, mainPort.Path());

    for (const RunnerFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        fs::remove("Bat/gps50");
        fs::remove("runner.pid");
        if (fault.script) {
            WriteFileBytes("Bat/gps50", *fault.script);
            fs::permissions("Bat/gps50", fault.mode);
        }
        Dlg().SetDlgItemText(IDC_STATUS, "");
        EXPECT_FALSE(Run()) << Status();
        ASSERT_TRUE(ServeUntil([this] { return Dlg().Station().WorkerEnded(); })) << "the failed run did not end";
        EXPECT_NE(Status().find(fault.statusLine), std::string::npos) << Status();
        const std::string pidText = ReadFileBytes("runner.pid");

        // Run again with the working runner, without a Stop in between: the
        // runner of the failed run must not outlive it.
        fs::remove("Bat/gps50");
        fs::create_symlink(vantrel::simtest::SimProcess::Executable(), "Bat/gps50");
        EXPECT_TRUE(Run()) << Status();
        if (!pidText.empty()) {
            const pid_t pid = std::stoi(pidText);
            const bool ended = ServeUntil([pid] { return !ProcessAlive(pid); }, 10s);
            EXPECT_TRUE(ended) << "runner " << pid << " left running";
            // A leftover would hold the test's output open and stall ctest.
            if (!ended)
                ::kill(pid, SIGKILL);
        }
        ASSERT_TRUE(Stop());
    }
}

} // namespace
