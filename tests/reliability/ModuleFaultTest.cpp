// The module misbehaving on the GPS port: its ports vanish while the station
// reads, it babbles garbage, or it says nothing. In each case the station
// neither crashes nor hangs nor spins on the dead port, says what failed
// when the bring-up fails, and a Stop followed by Run on a healthy module
// reads again.
#include "StationFaultFixture.h"

#include <thread>

namespace {

struct ModuleFault {
    const char* name;
    std::vector<std::string> simArgs;
    bool reachesReading;
    // A status line the fault must leave; empty when the run goes on.
    const char* statusLine;
    // How long the station reads before it is stopped; the module's ports
    // are gone 3 s after the simulator started, with --drop-after 3.
    std::chrono::milliseconds readFor;
};

using ModuleFaultTest = StationFaultFixture;

TEST_F(ModuleFaultTest, StationSurvivesEachFaultAndRecoversOnStopAndRun)
{
    const std::vector<ModuleFault> faults = {
        {"ports vanish mid-read", {"--model", "RX20", "--rate", "10", "--drop-after", "3"}, true, "", 3000ms},
        {"garbage stream", {"--model", "RX20", "--rate", "10", "--garbage", "0.7"}, true, "", 2000ms},
        {"silent module", {"--model", "RX20", "--silent"}, false, "[FAIL:] No GPS NMEA output!please check.", 0ms},
    };
    MakeStation();
    for (const ModuleFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const auto faulty = StartSim(fault.simArgs);
        ASSERT_EQ(faulty.count("gps"), 1u) << sim->Stderr();
        UseGpsOnly(faulty.at("gps"));

        ASSERT_EQ(Run(), fault.reachesReading) << Status();
        if (fault.reachesReading) {
            std::this_thread::sleep_for(fault.readFor);
            // Generous bound for a loaded machine: a loop spinning on a dead
            // port burns a second of processor time in far less than three.
            EXPECT_LT(CpuSecondsWhileWaiting(3000ms), 0.6);
        } else {
            EXPECT_NE(Status().find(fault.statusLine), std::string::npos) << Status();
        }
        ASSERT_TRUE(Stop()) << "the worker did not end after Stop";

        const auto healthy = StartSim({"--model", "RX20", "--rate", "10"});
        UseGpsOnly(healthy.at("gps"));
        EXPECT_TRUE(Run()) << Status();
        ASSERT_TRUE(Stop());
    }
}

} // namespace
