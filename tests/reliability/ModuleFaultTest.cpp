// The module misbehaving on the GPS port: its ports vanish while the station
// reads, it babbles garbage, or it says nothing. In each case the station
// neither crashes nor hangs nor spins on the dead port, says what failed
// when the bring-up fails, and a Stop followed by Run on a healthy module
// reads again.
#include "StationFaultFixture.h"
#include "support/Pty.h"

#include <atomic>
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

// An RX10 of the test's own on two pseudo-terminals: it answers each AT with
// OK three seconds late and each AT+CGPSPWR=1 with ERROR at once, and notes
// when each command line came. A late OK is held while a command is being
// answered, so that it follows the ERROR as a slow module's would.
class LateOkModule {
public:
    LateOkModule() : m_thread([this] { Serve(); }) {}
    ~LateOkModule()
    {
        m_stop = true;
        m_thread.join();
    }

    const std::string& GpsPath() const { return m_gps.Path(); }
    const std::string& MainPath() const { return m_main.Path(); }
    // The lines received, and when each came.
    std::vector<vantrel::Pty::Line> Lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    void Serve()
    {
        std::vector<vantrel::Pty::Clock::time_point> lateOks;
        while (!m_stop) {
            const auto line = m_main.NextLine(20ms);
            const auto now = vantrel::Pty::Clock::now();
            if (line) {
                std::lock_guard lock(m_mutex);
                m_lines.push_back(*line);
            }
            if (line && line->text == "AT")
                lateOks.push_back(line->arrived + 3s);
            else if (line && line->text == "AT+CGPSPWR=1")
                m_main.Send("ERROR\r\n");
            else if (!line && !lateOks.empty() && lateOks.front() <= now) {
                lateOks.erase(lateOks.begin());
                m_main.Send("OK\r\n");
            }
        }
    }

    vantrel::Pty m_gps;
    vantrel::Pty m_main;
    std::mutex m_mutex;
    std::vector<vantrel::Pty::Line> m_lines;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(ModuleFaultTest, ALateOkConfirmsNoLaterCommandAndTheLimitIsTheLimit)
{
    LateOkModule module;
    MakeStation();
    vantrel::SettingsOverlay settings;
    settings.model = vantrel::ModelIndex("RX10");
    settings.gps = module.GpsPath();
    settings.main = module.MainPath();
    station->ApplySettings(settings);

    EXPECT_FALSE(Run()) << Status();
    EXPECT_NE(Status().find("[FAIL:] Module power on fail!please check."), std::string::npos) << Status();
    std::vector<vantrel::Pty::Clock::time_point> powerOns;
    for (const auto& line : module.Lines()) {
        EXPECT_NE(line.text, "AT+CGPSRST=0") << "the bring-up went on past the refused power-on";
        if (line.text == "AT+CGPSPWR=1")
            powerOns.push_back(line.arrived);
    }
    ASSERT_GE(powerOns.size(), 2u);
    // No pass begins after the 5 s limit: the last command is written within
    // it. The bound leaves a loaded machine half a second for the module's
    // reads; a whole-second check with 2 s reads went on to about 6.5 s.
    EXPECT_LT(powerOns.back() - powerOns.front(), 5500ms);
    EXPECT_TRUE(Stop());
}

} // namespace
