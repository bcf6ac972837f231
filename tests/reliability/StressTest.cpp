// Run, Start, Stop, the tool-bar Stop and closing the window, cycled while
// the module streams at 10 Hz, in three orders: every cycle ends cleanly,
// without a hang. Under ThreadSanitizer this checks the hand-overs between
// the window's thread and the run's worker; under AddressSanitizer, closing
// mid-run leaks nothing. $VANTREL_STRESS_CYCLES sets the cycle count (20 by
// default; scripts/stress runs 200).
#include "StationFaultFixture.h"

#include <cstdlib>

namespace {

int Cycles()
{
    const char* text = std::getenv("VANTREL_STRESS_CYCLES");
    const int cycles = text != nullptr ? std::atoi(text) : 0;
    return cycles > 0 ? cycles : 20;
}

using StressTest = StationFaultFixture;

TEST_F(StressTest, RunStartStopAndCloseCycleCleanly)
{
    const auto ports = StartSim({"--model", "RX20", "--rate", "10"});
    ASSERT_EQ(ports.count("gps"), 1u) << sim->Stderr();
    const int cycles = Cycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        MakeStation();
        UseGpsOnly(ports.at("gps"));
        ASSERT_TRUE(Run()) << Status();
        Dlg().SetDlgItemText(IDC_TESTTIMES, "1");
        Dlg().UserClicked(IDC_START);
        // The window served a little while the test's timer and the
        // reading loop overlap; a different moment in each cycle.
        ServeUntil([] { return false; }, std::chrono::milliseconds(50 * (cycle % 4)));
        switch (cycle % 3) {
        case 0: // Stop, tool-bar Stop, close
            Dlg().UserClicked(IDC_STOP);
            ASSERT_TRUE(Stop());
            break;
        case 1: // close while the test and the reading loop run
            break;
        case 2: // tool-bar Stop during the test, Run again while its timer
                // still ticks (its data exchange once raced the bring-up's
                // read of the time limit), close
            ASSERT_TRUE(Stop());
            ASSERT_TRUE(Run()) << Status();
            break;
        }
        station.reset();
    }
}

} // namespace
