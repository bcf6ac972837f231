// The station core without a window: driven against the simulated module on
// pseudo-terminals, heard through its events. The simulator's clock runs 20
// times faster, so a cold start of 30 module seconds takes 1.5 s; the waits
// are bounded generously because two loaded cores may stall any process for
// a second or more.
#include "sim/SimProcess.h"
#include "station/Station.h"
#include "station/StationListener.h"
#include "tests/support/ModelIndex.h"
#include "tests/support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace vantrel {
namespace {

// What a view hears, from both of the station's threads.
class EventLog : public StationListener {
public:
    std::vector<std::string> Lines() const { return Locked(m_lines); }
    std::vector<StationPhase> Phases() const { return Locked(m_phases); }
    std::vector<TrialTotals> Trials() const { return Locked(m_trials); }
    std::vector<TestOutcome> Outcomes() const { return Locked(m_outcomes); }
    std::vector<std::string> Alerts() const { return Locked(m_alerts); }
    int Fails() const
    {
        std::lock_guard lock(m_mutex);
        return m_fails;
    }

private:
    template <typename T>
    T Locked(const T& value) const
    {
        std::lock_guard lock(m_mutex);
        return value;
    }
    void OnStatus(const StatusLine& line) override
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line.text);
        m_fails += line.level == StatusLine::Level::Fail ? 1 : 0;
    }
    void OnAlert(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        m_alerts.push_back(text);
    }
    void OnPhase(StationPhase phase) override
    {
        std::lock_guard lock(m_mutex);
        m_phases.push_back(phase);
    }
    void OnTrial(const TrialRecord& /*record*/, const TrialTotals& totals) override
    {
        std::lock_guard lock(m_mutex);
        m_trials.push_back(totals);
    }
    void OnTestEnded(TestOutcome outcome) override
    {
        std::lock_guard lock(m_mutex);
        m_outcomes.push_back(outcome);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<StationPhase> m_phases;
    std::vector<TrialTotals> m_trials;
    std::vector<TestOutcome> m_outcomes;
    std::vector<std::string> m_alerts;
    int m_fails = 0;
};

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class StationEvents : public ::testing::Test {
protected:
    StationEvents()
    {
        ::setenv("VANTREL_DEVICEMAP", DeviceMap().c_str(), 1);
        std::filesystem::create_directories(m_dir.Path() / "Bat");
        std::filesystem::create_symlink(simtest::SimProcess::Executable(), m_dir.Path() / "Bat/gps50");
        m_station.Subscribe(m_events);
    }
    ~StationEvents() override
    {
        m_station.Close();
        m_sims.clear();
    }

    std::string DeviceMap() const { return (m_dir.Path() / "devicemap").string(); }

    std::map<std::string, std::string> StartSim(std::vector<std::string> args)
    {
        args.push_back("--json");
        m_sims.push_back(std::make_unique<simtest::SimProcess>(simtest::SimProcess::Executable(), args, DeviceMap(),
                                                               m_dir.Path().string()));
        return m_sims.back()->ReadPorts();
    }

    // The model on simulated ports, as an OK of the settings dialog leaves it.
    void Accept(int model, const std::map<std::string, std::string>& ports)
    {
        StationConfig config;
        config.model = model;
        if (ports.count("pair0.a")) {
            // The runner writes to the PAIR end; the null modem brings it to
            // the GPS end. The Main port is only named to the runner.
            config.portName = {ports.at("pair0.b"), ports.at("pair1.a"), ports.at("pair0.a")};
        } else {
            config.portName[0] = ports.at("gps");
            if (ports.count("main"))
                config.portName[1] = ports.at("main");
        }
        m_station.AcceptSettings(config);
    }

    bool RunUntilReading()
    {
        m_station.Run(10);
        return WaitFor([this] { return m_station.Reading() || m_station.WorkerEnded(); }, 40s) && m_station.Reading();
    }

    ScopedWorkDir m_dir;
    EventLog m_events;
    std::vector<std::unique_ptr<simtest::SimProcess>> m_sims;
    Station m_station;
};

const char* const kPowerOn = "[INFO:] Please Open module power,connecting...";
const char* const kAtTest = "[INFO:] 'AT' command Test com port!";
const char* const kWaitNmea = "[INFO:] Waitting for GPS NMEA output...";
const char* const kNmeaPass = "[INFO:] GPS NMEA output pass!";

struct BringUpRow {
    const char* model;
    std::vector<std::string> lines;
};

void PrintTo(const BringUpRow& row, std::ostream* out)
{
    *out << row.model;
}

class StationBringUp : public StationEvents, public ::testing::WithParamInterface<BringUpRow> {};

TEST_P(StationBringUp, EachModelsStepsAreToldInOrderAndTheRunReads)
{
    const BringUpRow& row = GetParam();
    const bool runner = std::string(row.model) == "RX30";
    if (runner) {
        std::ofstream(m_dir.Path() / "Bat/gpsconfig50.xml")
            << "<?xml version=\"1.0\"?>\n<glgps>\n[CONFIG]\nTimeScale=\"20\"\nSeed=\"7\"\n</glgps>\n";
    }
    const auto ports = runner ? StartSim({"pair", "--count", "2"})
                              : StartSim({"--model", row.model, "--time-scale", "20", "--seed", "1"});
    ASSERT_FALSE(ports.empty());
    Accept(ModelIndex(row.model), ports);

    ASSERT_TRUE(RunUntilReading()) << ::testing::PrintToString(m_events.Lines());
    EXPECT_EQ(m_events.Lines(), row.lines);
    EXPECT_EQ(m_events.Phases(), (std::vector<StationPhase>{StationPhase::BringingUp, StationPhase::Reading}));
    EXPECT_TRUE(m_station.ModuleUp());
    EXPECT_TRUE(WaitFor([this] { return m_station.SatellitesInView() > 0; }, 20s)) << "the receiver hears the module";
    EXPECT_TRUE(m_events.Alerts().empty());

    m_station.StopRun();
    EXPECT_TRUE(WaitFor([this] { return m_station.Phase() == StationPhase::Idle; }, 20s));
}

INSTANTIATE_TEST_SUITE_P(
    EveryModel, StationBringUp,
    ::testing::Values(BringUpRow{"RX10",
                                 {kPowerOn, kAtTest, "[INFO:] AT+CGPSPWR=1 Power on!",
                                  "[INFO:] AT+CGPSRST=0 Module reset!", kWaitNmea, kNmeaPass}},
                      BringUpRow{"RX20", {kPowerOn, kNmeaPass}},
                      BringUpRow{"RX20MCU",
                                 {kPowerOn, kAtTest, "[INFO:] AT+MPOWER=5,1 Power on!", kWaitNmea, kNmeaPass}},
                      BringUpRow{"Other", {}},
                      BringUpRow{"RX30", {kPowerOn, "[INFO:] Run GPS NMEA output...", kWaitNmea, kNmeaPass}}),
    [](const ::testing::TestParamInfo<BringUpRow>& info) { return std::string(info.param.model); });

// Ticks the test as the window's timer does, until it ends.
void TickUntilEnded(Station& station, int timeLimit, int trials)
{
    const auto end = std::chrono::steady_clock::now() + 120s;
    while (station.Testing() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        station.Tick(timeLimit, trials);
    }
}

TEST_F(StationEvents, ATtffTestBooksEachTrialAndEndsPassed)
{
    const auto ports = StartSim({"--model", "RX10", "--time-scale", "20", "--seed", "3"});
    Accept(ModelIndex("RX10"), ports);
    ASSERT_TRUE(RunUntilReading());

    m_station.StartTest(1, 30);
    EXPECT_EQ(m_station.Phase(), StationPhase::Testing);
    TickUntilEnded(m_station, 30, 2);

    EXPECT_EQ(m_events.Outcomes(), std::vector<TestOutcome>{TestOutcome::Passed});
    const std::vector<TrialTotals> trials = m_events.Trials();
    ASSERT_EQ(trials.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(trials[static_cast<std::size_t>(i)].trial, i + 1);
        EXPECT_TRUE(trials[static_cast<std::size_t>(i)].passed);
        EXPECT_GT(trials[static_cast<std::size_t>(i)].ttff, 0);
    }
    ASSERT_EQ(m_station.TrialRecords().size(), 2u);
    EXPECT_EQ(m_station.TrialRecords()[1].startType, "Cold Start");
    EXPECT_EQ(m_station.Phase(), StationPhase::Reading);
    EXPECT_EQ(m_events.Fails(), 0);
}

TEST_F(StationEvents, ALostPortFailsTheRunAndTheTestAtItsNextTick)
{
    const auto ports = StartSim({"--model", "RX10", "--time-scale", "20", "--seed", "1", "--no-fix"});
    Accept(ModelIndex("RX10"), ports);
    ASSERT_TRUE(RunUntilReading());
    m_station.StartTest(1, 60);

    m_sims.clear(); // the module vanishes
    // The worker marks the port lost, then ends the run as failed.
    ASSERT_TRUE(WaitFor([this] { return m_station.Phase() == StationPhase::Failed; }, 30s));
    EXPECT_TRUE(m_station.PortLost());
    const std::string lost = "[FAIL:] GPS port " + ports.at("gps") + " lost: the device hung up";
    const std::vector<std::string> lines = m_events.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), lost), 1) << ::testing::PrintToString(lines);

    m_station.Tick(60, 5);
    EXPECT_FALSE(m_station.Testing());
    EXPECT_EQ(m_events.Outcomes(), std::vector<TestOutcome>{TestOutcome::Failed});
    EXPECT_TRUE(m_events.Trials().empty()) << "no trial is booked for a module that is gone";
}

TEST_F(StationEvents, StopDuringTheBringUpEndsTheRunBeforeItReads)
{
    // A module that never answers: the bring-up waits in its AT exchange.
    const auto ports = StartSim({"--model", "RX10", "--time-scale", "20", "--silent"});
    Accept(ModelIndex("RX10"), ports);
    m_station.Run(10);
    ASSERT_TRUE(WaitFor([this] { return !m_events.Lines().empty(); }, 20s));

    m_station.StopRun();
    EXPECT_TRUE(WaitFor([this] { return m_station.WorkerEnded(); }, 20s));
    EXPECT_FALSE(m_station.Reading());
    EXPECT_FALSE(m_station.ModuleUp());
    EXPECT_EQ(m_station.Phase(), StationPhase::Idle);
    const std::vector<StationPhase> phases = m_events.Phases();
    EXPECT_EQ(std::count(phases.begin(), phases.end(), StationPhase::Reading), 0);
    for (const CMySerial& port : m_station.Ports())
        EXPECT_FALSE(port.IsOpen());
}

// A ResultsServer= with a password in it, put in Config.ini by hand: the
// station says it is not used, and its next save empties the key.
TEST_F(StationEvents, AResultsServerWithAPasswordIsRefusedAndNotSavedBack)
{
    const std::string password = "Pw-In-Config-77";
    {
        std::ofstream("Config.ini") << "[Setting]\r\nStation=Bench 5\r\nResultsServer=postgresql://bench5:" << password
                                    << "@db.line3/vantrel\r\n";
    }
    m_station.LoadSettings();
    m_station.SaveSettings();
    std::ifstream file("Config.ini");
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved.find(password), std::string::npos) << saved;
    EXPECT_NE(saved.find("ResultsServer=\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Station=Bench 5"), std::string::npos) << saved;
    const std::vector<std::string> lines = m_events.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[INFO:] Config.ini's ResultsServer is not used: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find(password), std::string::npos);
}

TEST(StationPhaseRules, OnlyThePathsOfARunChangeThePhase)
{
    using P = StationPhase;
    struct Row {
        P from;
        P to;
        bool allowed;
    };
    const Row rows[] = {
        {P::Idle, P::BringingUp, true},   {P::BringingUp, P::Reading, true}, {P::Reading, P::Testing, true},
        {P::Testing, P::Reading, true},   {P::Testing, P::Failed, true},     {P::Failed, P::BringingUp, true},
        {P::Reading, P::Stopping, true},  {P::Stopping, P::Idle, true},      {P::Idle, P::Reading, false},
        {P::Idle, P::Testing, false},     {P::BringingUp, P::Testing, false}, {P::Stopping, P::Failed, false},
        {P::Stopping, P::Stopping, false}, {P::Reading, P::Idle, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AllowedChange(row.from, row.to), row.allowed) << NameOf(row.from) << " -> " << NameOf(row.to);
}

} // namespace
} // namespace vantrel
