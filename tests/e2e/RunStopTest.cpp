// The tool-bar Stop during the bring-up and during reading, Run after Stop
// while the stopped worker is still ending, closing the window mid-run, and
// a module that vanishes under the reading loop and comes back.
#include "StationFixture.h"

#include "res/resource.h"

#include <algorithm>
#include <filesystem>

using namespace std::chrono_literals;

namespace vantrel::e2e {
namespace {

const char* const kPowerOn = "[INFO:] Please Open module power,connecting...";
const char* const kWaitNmea = "[INFO:] Waitting for GPS NMEA output...";

class RunStopTest : public StationFixture {
protected:
    Ports StartModel(int model)
    {
        if (model == kRx30) {
            WriteRunnerConfig("Bat/gpsconfig50.xml", 20);
            return StartPairs(2);
        }
        return StartSim({"--model", model == kRx10 ? "RX10" : "RX20", "--time-scale", "20", "--seed", "1"});
    }

    void ExpectRunEnded()
    {
        EXPECT_TRUE(Window().Station().WorkerEnded());
        EXPECT_FALSE(Window().Station().Reading());
        EXPECT_FALSE(Window().Station().ModuleUp());
        for (const auto& port : Window().Station().Ports())
            EXPECT_FALSE(port.IsOpen());
    }
};

TEST_F(RunStopTest, StopDuringReadingEndsTheLoopClosesThePortsAndLetsAFreshRunStart)
{
    for (const int model : {kRx20, kRx30}) {
        SCOPED_TRACE(model == kRx30 ? "RX30" : "RX20");
        Apply(model, StartModel(model));
        ASSERT_TRUE(RunUntilReading()) << ::testing::PrintToString(StatusLines());
        const auto lines = StatusLines();

        // A second Run while one is active does nothing.
        Window().UserCommand(ID_TOOLBAR_RUN);
        EXPECT_TRUE(Window().Station().Reading());
        EXPECT_EQ(StatusLines(), lines);

        Window().UserCommand(ID_TOOLBAR_STOP);
        // The loop leaves within one read; a read of a busy port returns in
        // about 2 s at most, the bound allows for a loaded machine.
        EXPECT_TRUE(ServeUntil([this] { return Window().Station().WorkerEnded(); }, 10s));
        ExpectRunEnded();
        EXPECT_TRUE(Runners().empty());
        EXPECT_EQ(StatusLines(), lines) << "Stop writes no status line";

        EXPECT_TRUE(RunUntilReading());
        EndCase();
    }
}

TEST_F(RunStopTest, AVanishedModuleEndsTheRunWithOneLineAndRunBringsItBack)
{
    // The simulator's link keeps the port's name across its restart, as a
    // replugged adapter's name stays.
    const std::vector<std::string> module = {"--model", "RX20", "--time-scale", "20", "--seed", "1", "--dir", "links"};
    const Ports ports = StartSim(module);
    const std::string link = (WorkDir().Path() / "links" / "rx20-gps").string();
    ASSERT_EQ(ports.at("gps"), link);
    Apply(kRx20, ports);
    ASSERT_TRUE(RunUntilReading()) << ::testing::PrintToString(StatusLines());

    EndSimulators();
    // Found by the next read, which returns in about 2 s; the bound allows
    // for a loaded machine.
    EXPECT_TRUE(ServeUntil([this] { return Window().Station().WorkerEnded(); }, 20s));
    ExpectRunEnded();
    const std::string lost = "[FAIL:] GPS port " + link + " lost: the device hung up";
    const auto lines = StatusLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), lost), 1) << ::testing::PrintToString(lines);

    StartSim(module);
    EXPECT_TRUE(RunUntilReading()) << ::testing::PrintToString(StatusLines());
    const auto again = StatusLines();
    EXPECT_EQ(std::count(again.begin(), again.end(), lost), 1);
}

TEST_F(RunStopTest, StopDuringTheBringUpEndsTheRunWithTheFailureOfTheStepInProgress)
{
    Apply(kRx10, StartSim({"--model", "RX10", "--no-nmea", "--time-scale", "20", "--seed", "1"}));
    Window().SetDlgItemText(IDC_TIMELIMIT, "3");
    Window().UserCommand(ID_TOOLBAR_RUN);
    ASSERT_TRUE(ServeUntil([this] { return StatusHas(kWaitNmea); }, 20s));

    Window().UserCommand(ID_TOOLBAR_STOP);
    // The exchange on the closed port gives up at its time limit of 3 s.
    ASSERT_TRUE(ServeUntil([this] { return Window().Station().WorkerEnded(); }, 20s));
    ExpectRunEnded();
    EXPECT_EQ(LastStatusLine(), "[FAIL:] No GPS NMEA output!please check.");
}

TEST_F(RunStopTest, RunAfterStopWaitsForTheStoppedWorkerThenStartsAFreshRun)
{
    Apply(kRx10, StartModel(kRx10));
    Window().UserCommand(ID_TOOLBAR_RUN);
    ASSERT_TRUE(ServeUntil([this] { return Window().Station().ModuleUp(); }, 20s));
    // Stopped in the pause after the ports opened: the worker goes on into
    // the bring-up on closed ports and fails there, seconds later.
    Window().UserCommand(ID_TOOLBAR_STOP);
    EXPECT_FALSE(Window().Station().WorkerEnded());

    Window().UserCommand(ID_TOOLBAR_RUN);
    ASSERT_TRUE(ServeUntil([this] { return Window().Station().Reading() || Window().Station().WorkerEnded(); }, 40s));
    EXPECT_TRUE(Window().Station().Reading()) << ::testing::PrintToString(StatusLines());

    // The old run's lines end with its failure before the new run's begin.
    const auto lines = StatusLines();
    const auto second = std::find(std::next(std::find(lines.begin(), lines.end(), kPowerOn)), lines.end(), kPowerOn);
    ASSERT_NE(second, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::prev(second)->rfind("[FAIL:]", 0), 0u) << *std::prev(second);
    EXPECT_EQ(lines.back(), "[INFO:] GPS NMEA output pass!");
}

TEST_F(RunStopTest, ClosingTheWindowDuringARunReturnsPromptlyAndClosesTheLogAndThePorts)
{
    struct Row {
        const char* name;
        int model;
        bool noNmea; // the run is still waiting for NMEA, up to the time limit
    };
    const Row rows[] = {
        {"reading", kRx20, false},
        {"waiting in the bring-up", kRx10, true},
        {"reading from the runner", kRx30, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ports ports = row.noNmea ? StartSim({"--model", "RX10", "--no-nmea", "--time-scale", "20"}) : StartModel(row.model);
        Apply(row.model, ports);
        Window().SetDlgItemText(IDC_TIMELIMIT, "45");
        if (row.noNmea) {
            Window().UserCommand(ID_TOOLBAR_RUN);
            ASSERT_TRUE(ServeUntil([this] { return StatusHas(kWaitNmea); }, 20s));
        } else {
            ASSERT_TRUE(RunUntilReading());
        }
        ASSERT_TRUE(Window().Station().LogOpen());

        const auto start = std::chrono::steady_clock::now();
        Window().DestroyWindow();
        // Closing cancels the exchange instead of waiting out its 45 s; a
        // few seconds allow for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_FALSE(Window().IsWindow());
        EXPECT_FALSE(Window().Station().LogOpen());
        EXPECT_TRUE(Window().Station().WorkerEnded());
        for (const auto& port : Window().Station().Ports())
            EXPECT_FALSE(port.IsOpen());
        EXPECT_TRUE(Runners().empty());
        EndCase();
    }
}

} // namespace
} // namespace vantrel::e2e
