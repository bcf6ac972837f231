// The TTFF test: against the simulated module and the runner stand-in for
// passes, time-outs, Stop and a changed number of trials; tick by tick for
// the counting rules, where the fix flag is set by the test itself.
#include "StationFixture.h"

#include "res/resource.h"
#include "sim/TruthFixes.h"
#include "stats/TrialCsv.h"
#include "support/CVantrelDlgTestPeer.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <thread>

using namespace std::chrono_literals;

namespace vantrel::e2e {
namespace {

constexpr int kWarm = 0;
constexpr int kCold = 1;

class TtffTest : public StationFixture {
protected:
    std::string Truth() const { return (WorkDir().Path() / "truth.jsonl").string(); }

    // An RX10 module, 20 times faster than life, with the given cold start
    // in module seconds, read by the station.
    void RunRx10(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"--model", "RX10", "--time-scale", "20", "--seed", "1", "--truth", Truth()};
        args.insert(args.end(), extra.begin(), extra.end());
        Apply(kRx10, StartSim(args));
        ASSERT_TRUE(RunUntilReading()) << ::testing::PrintToString(StatusLines());
    }

    void PressStart(int startType, int limit, int trials)
    {
        Window().SetCurSel(IDC_STARTTYPE, startType);
        Window().SetDlgItemText(IDC_TIMELIMIT, std::to_string(limit));
        Window().SetDlgItemText(IDC_TESTTIMES, std::to_string(trials));
        Window().UserClicked(IDC_START);
    }

    bool TestRunning() { return Host().IsTimerRunning(Window(), 1); }

    std::vector<std::string> LinesStarting(const std::string& head)
    {
        std::vector<std::string> found;
        for (const auto& line : StatusLines())
            if (line.rfind(head, 0) == 0)
                found.push_back(line);
        return found;
    }

    // The TTFF and the average of a pass line.
    static std::pair<double, double> PassFigures(const std::string& line)
    {
        static const std::regex kPass(R"(\[PASS:\] \[\d+ T\]TTFF  (\d+\.\d)s, AVG TTFF: (\d+\.\d)s)");
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, kPass)) << line;
        return m.empty() ? std::pair{-1.0, -1.0} : std::pair{std::stod(m[1]), std::stod(m[2])};
    }

    void Tick(int count)
    {
        for (int i = 0; i < count; ++i)
            Window().TimerTick(1);
    }
};

TEST_F(TtffTest, PassesAreBookedWithTheirAverageAgainstTheModule)
{
    RunRx10({"--ttff-cold", "30"}); // 1.5 s of real time
    PressStart(kCold, 30, 2);
    ASSERT_TRUE(ServeUntil([this] { return !TestRunning(); }, 60s));

    const auto passes = LinesStarting("[PASS:] [");
    ASSERT_EQ(passes.size(), 2u) << ::testing::PrintToString(StatusLines());
    // The module's verdict ends the test.
    EXPECT_EQ(LastStatusLine(), "[PASS:] Module: PASS");
    EXPECT_EQ(passes[0].rfind("[PASS:] [1 T]", 0), 0u);
    EXPECT_EQ(passes[1].rfind("[PASS:] [2 T]", 0), 0u);
    const auto [first, firstAverage] = PassFigures(passes[0]);
    const auto [second, average] = PassFigures(passes[1]);
    // Ticks that a loaded machine does not deliver are not counted, and a
    // read may come late: wide bounds around the module's 1.5 s.
    for (const double ttff : {first, second}) {
        EXPECT_GT(ttff, 0.5);
        EXPECT_LT(ttff, 3.0);
    }
    EXPECT_DOUBLE_EQ(firstAverage, first);
    EXPECT_NEAR(average, (first + second) / 2, 0.051);
    char totals[64];
    std::snprintf(totals, sizeof totals, "[2 Times]  [AVG TTFF: %.1fs]", average);
    EXPECT_EQ(Window().GetDlgItemText(IDC_TTFF_TOTALS), totals);
    char ttff[16];
    std::snprintf(ttff, sizeof ttff, "%.1fs", second);
    EXPECT_EQ(Window().GetDlgItemText(IDC_TTFF), ttff);
    EXPECT_TRUE(Window().IsItemEnabled(IDC_START));
    EXPECT_TRUE(Window().IsItemEnabled(IDC_STOP));

    // Each trial reset the module over AT and then restarted it cold with
    // the restart sentence.
    const std::string raw = Window().GetDlgItemText(IDC_RAW);
    EXPECT_NE(raw.find("[INFO:] AT+CGPSRST=0 Cold start!"), std::string::npos);
    int sentences = 0;
    for (const auto& restart : TruthEvents(Truth(), "restart"))
        if (restart["source"] == "PSRF101") {
            EXPECT_EQ(restart["kind"], "cold");
            ++sentences;
        }
    EXPECT_EQ(sentences, 2);
}

TEST_F(TtffTest, AWindowThreadBlockedDuringATrialShortensTheTicksButNotTheWireTtff)
{
    RunRx10({"--ttff-cold", "80"}); // 4 s of real time
    PressStart(kCold, 30, 1);
    bool blocked = false;
    ASSERT_TRUE(ServeUntil(
        [&] {
            if (!blocked && Window().Station().Cycle().Phase() == 2) {
                // The window's thread stalls as in a long console exchange;
                // the reading loop goes on.
                blocked = true;
                std::this_thread::sleep_for(2s);
            }
            return !TestRunning();
        },
        60s));

    const auto& records = Window().Station().TrialRecords();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records[0].passed) << ::testing::PrintToString(StatusLines());
    const auto fixes = simtest::TrialFixes(Truth(), "PSRF101");
    ASSERT_EQ(fixes.size(), 1u);
    const double truth = fixes[0].sinceRestart;
    ASSERT_TRUE(records[0].wireTtffMs);
    // The wire is read as the bytes come in; a loaded machine (or a
    // sanitizer) may still hold the reading loop up for a while, far less
    // than the two seconds that the ticks lose.
    EXPECT_NEAR(*records[0].wireTtffMs / 1000, truth, 0.25);
    EXPECT_LT(*records[0].ttff, truth - 1.5);
    EXPECT_TRUE(records[0].noFixMs);
    EXPECT_GT(records[0].epochs.value_or(0), 0);
    EXPECT_EQ(records[0].checksumErrors, 0);

    // The ticks lost are told too, in the record and after the pass line as
    // it always was, with the wire's figure; then the wire's line.
    ASSERT_TRUE(records[0].ticksBehindS);
    EXPECT_GT(*records[0].ticksBehindS, 1.5);
    const auto lines = StatusLines();
    const auto pass = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.rfind("[PASS:]", 0) == 0; });
    ASSERT_NE(pass, lines.end());
    ASSERT_GE(lines.end() - pass, 3);
    char told[128];
    std::snprintf(told, sizeof told, "[INFO:] [1 T]ticks fell behind by %.1fs; the wire TTFF is %.3fs",
                  *records[0].ticksBehindS, *records[0].wireTtffMs / 1000);
    EXPECT_EQ(pass[1], told);
    EXPECT_EQ(pass[2].rfind("[INFO:] [1 T]Wire TTFF ", 0), 0u) << pass[2];
}

TEST_F(TtffTest, ATrialWithoutFixTimesOutAndEndsTheTest)
{
    RunRx10({"--no-fix"});
    PressStart(kWarm, 1, 1);
    // One second of time limit and a tick; the restart exchange comes first.
    ASSERT_TRUE(ServeUntil([this] { return !TestRunning(); }, 30s));
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"[FAIL:] [1 T]Warm Start TTFF test timeout!",
                                                       "[FAIL:] Module: FAIL, 1 of 1 trials timed out"}));
    EXPECT_EQ(Window().GetDlgItemText(IDC_TTFF_TOTALS), "[1 Times]  [TTFF timeout!]");
    EXPECT_TRUE(Window().IsItemEnabled(IDC_START));
}

TEST_F(TtffTest, AModuleThatKeepsItsFixThroughTheRestartTimesOutEachTrial)
{
    RunRx10({"--ignore-restarts"});
    // The power-on's hot start fixes within a second at this time scale.
    ASSERT_TRUE(ServeUntil([this] { return Window().Station().Fixed(); }, 20s));
    PressStart(kWarm, 1, 2);
    // Two trials of one second and a tick each, and their restart exchanges.
    ASSERT_TRUE(ServeUntil([this] { return !TestRunning(); }, 30s));
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"[FAIL:] [1 T]Warm Start TTFF test timeout!",
                                                       "[FAIL:] [2 T]Warm Start TTFF test timeout!",
                                                       "[FAIL:] Module: FAIL, 2 of 2 trials timed out"}));
    EXPECT_EQ(Window().GetDlgItemText(IDC_TTFF_TOTALS), "[2 Times]  [TTFF timeout!]");
    EXPECT_TRUE(Window().IsItemEnabled(IDC_START));
    EXPECT_TRUE(Window().Station().Fixed()) << "the module kept its fix";
    const auto records = TrialCsv::ReadFile("ttff.csv");
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) {
        EXPECT_FALSE(record.passed);
        EXPECT_FALSE(record.ttff);
    }
}

TEST_F(TtffTest, StopDuringATestEndsItAndKeepsTheTotals)
{
    RunRx10({"--ttff-cold", "400"}); // 20 s: the test is still timing when stopped
    PressStart(kCold, 60, 3);
    ASSERT_TRUE(ServeUntil([this] { return Window().GetDlgItemText(IDC_INFO).rfind("[INFO:] [Testing TTFF:", 0) == 0; },
                           30s));
    const std::string totals = Window().GetDlgItemText(IDC_TTFF_TOTALS);

    Window().UserClicked(IDC_STOP);
    EXPECT_FALSE(TestRunning());
    EXPECT_EQ(Window().GetDlgItemText(IDC_INFO), "[INFO] Test Stop!");
    EXPECT_TRUE(Window().IsItemEnabled(IDC_START));
    EXPECT_FALSE(Window().IsItemEnabled(IDC_STOP));
    EXPECT_EQ(Window().GetFocusItem(), IDC_START);
    Host().PumpFor(500ms);
    EXPECT_EQ(Window().GetDlgItemText(IDC_INFO), "[INFO] Test Stop!") << "no tick after Stop";
    EXPECT_EQ(Window().GetDlgItemText(IDC_TTFF_TOTALS), totals);
    // The stopped module's verdict alone.
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"[FAIL:] Module: ABORTED, Stop"});
}

// The tool bar's Stop ends the test with the run, as a lost port does: no
// timeout is booked after it and no restart goes to the closed ports.
TEST_F(TtffTest, TheToolBarsStopDuringATestEndsTheTestWithTheRun)
{
    RunRx10({"--ttff-cold", "400"}); // 20 s: the test is still timing when stopped
    PressStart(kCold, 1, 5);
    ASSERT_TRUE(ServeUntil([this] { return Window().GetDlgItemText(IDC_INFO).rfind("[INFO:] [Testing TTFF:", 0) == 0; },
                           30s));
    Window().UserCommand(ID_TOOLBAR_STOP);
    EXPECT_FALSE(TestRunning());
    EXPECT_TRUE(Window().IsItemEnabled(IDC_START));
    EXPECT_EQ(Window().GetDlgItemText(IDC_INFO), "[INFO] Test Stop!");
    const auto lines = StatusLines();
    // A test going on would book a timeout every second (its limit) here.
    Host().PumpFor(3s);
    EXPECT_EQ(StatusLines(), lines);
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"[FAIL:] Module: ABORTED, Stop"});
}

TEST_F(TtffTest, FewerTrialsTypedDuringATestEndItAtTheNextTrial)
{
    RunRx10({"--ttff-cold", "30"});
    PressStart(kCold, 30, 5);
    ASSERT_TRUE(ServeUntil([this] { return Window().GetDlgItemText(IDC_INFO).rfind("[INFO:] [Testing TTFF:", 0) == 0; },
                           30s));
    Window().SetDlgItemText(IDC_TESTTIMES, "1");
    ASSERT_TRUE(ServeUntil([this] { return !TestRunning(); }, 30s));
    const auto passes = LinesStarting("[PASS:] [");
    ASSERT_EQ(passes.size(), 1u) << ::testing::PrintToString(StatusLines());
    EXPECT_EQ(passes[0].rfind("[PASS:] [1 T]", 0), 0u);
}

TEST_F(TtffTest, StartDuringTheBringUpIsAcceptedWhileTheRunGoesOnToRead)
{
    Apply(kRx10, StartSim({"--model", "RX10", "--time-scale", "20", "--seed", "1", "--truth", Truth()}));
    Window().SetDlgItemText(IDC_TIMELIMIT, "5");
    Window().UserCommand(ID_TOOLBAR_RUN);
    ASSERT_TRUE(ServeUntil([this] { return Window().Station().ModuleUp(); }, 20s));
    // The ports are open: Start is taken while the worker still brings the
    // module up, and both exchange the edits' values on their own threads.
    PressStart(kCold, 5, 1);
    EXPECT_TRUE(MessageBoxTexts().empty());
    EXPECT_TRUE(ServeUntil([this] { return Window().Station().Reading() || Window().Station().WorkerEnded(); }, 40s));
    EXPECT_TRUE(Window().Station().Reading()) << ::testing::PrintToString(StatusLines());
    EXPECT_TRUE(ServeUntil([this] { return !TestRunning(); }, 40s));
}

TEST_F(TtffTest, Rx30TrialsRestartTheRunnerAndTheEndAndStopLeaveItInTheJobIdMode)
{
    WriteRunnerConfig("Bat/gpsconfig50.xml", 20);
    Apply(kRx30, StartPairs(2));
    ASSERT_TRUE(RunUntilReading()) << ::testing::PrintToString(StatusLines());
    EXPECT_EQ(Window().GetLBText(IDC_STARTTYPE, 2), "HOT");

    PressStart(kCold, 30, 2);
    // Cold starts of 30-40 module seconds: 2 s each at most.
    ASSERT_TRUE(ServeUntil([this] { return !TestRunning(); }, 60s));
    // The fix of this model comes from the chip's PGLOR,FIX report only.
    EXPECT_EQ(LinesStarting("[PASS:] [").size(), 2u) << ::testing::PrintToString(StatusLines());

    // The runner back in the JobID mode has written its start when it runs.
    const auto sources = [this] {
        std::vector<std::string> found;
        for (const auto& restart : TruthEvents(Truth(), "restart"))
            found.push_back(restart["source"]);
        return found;
    };
    ServeUntil([&] { return sources().size() >= 4; }, 10s);
    EXPECT_EQ(sources(), (std::vector<std::string>{"runner Periodic", "runner Cold_Starts", "runner Cold_Starts",
                                                   "runner Periodic"}));
    const std::vector<std::vector<std::string>> jobIdRunner = {{"Bat/gps50", "Bat/gpsconfig50.xml", "Periodic"}};
    EXPECT_EQ(Runners(), jobIdRunner);

    // Stop puts a fresh runner into the JobID mode; one runner at a time. A
    // process just started shows its command line only once its program
    // has loaded, a moment after the start returned.
    Window().UserClicked(IDC_STOP);
    ServeUntil([] { return !Runners().empty(); }, 10s);
    EXPECT_EQ(Runners(), jobIdRunner);
    EXPECT_EQ(Window().GetDlgItemText(IDC_INFO), "[INFO] Test Stop!");
}

// Tick by tick: the GPS port is open on a streaming module so that restarts
// are answered at once, no reading loop runs, and the test sets the fix flag.
class TtffCycleTest : public TtffTest {
protected:
    void OpenWithoutRun(int model, const std::vector<std::string>& fault = {})
    {
        std::vector<std::string> args = {"--model", "RX20", "--time-scale", "20", "--seed", "1"};
        args.insert(args.end(), fault.begin(), fault.end());
        const Ports ports = StartSim(args);
        SettingsOverlay settings;
        settings.model = model;
        settings.gps = settings.main = settings.pair = ports.at("gps");
        Station().ApplySettings(settings);
        ASSERT_TRUE(CVantrelDlgTestPeer(Window()).Port(0).Open(ports.at("gps"), 115200));
        CVantrelDlgTestPeer(Window()).Run().SetModuleUp(true);
    }
};

TEST_F(TtffCycleTest, ThirtySecondsThenATimeoutThenFortySecondsAverageThirtyFive)
{
    OpenWithoutRun(kRx20);
    CVantrelDlgTestPeer(Window()).Fixed() = true;
    PressStart(kWarm, 45, 3);
    ASSERT_TRUE(TestRunning());

    // A fix that has not gone away keeps the trial waiting.
    Tick(5);
    EXPECT_EQ(Window().Station().Cycle().Phase(), 1);
    CVantrelDlgTestPeer(Window()).Fixed() = false;
    Tick(1 + 299);
    EXPECT_EQ(Window().GetDlgItemText(IDC_INFO), "[INFO:] [Testing TTFF: 29.0 s]");
    CVantrelDlgTestPeer(Window()).Fixed() = true;
    Tick(2); // sees the fix, then books the pass
    // The fix was set by hand, not carried on the wire: the line after the
    // pass says so.
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"[PASS:] [1 T]TTFF  30.0s, AVG TTFF: 30.0s",
                                                        "[INFO:] [1 T]Wire TTFF not measured"}));
    EXPECT_EQ(Window().GetDlgItemText(IDC_INFO), "[INFO:] Send Restart command.");

    // No fix: the trial fails at timing tick 451 of a 45 s limit.
    CVantrelDlgTestPeer(Window()).Fixed() = false;
    Tick(1 + 450);
    EXPECT_EQ(StatusLines().size(), 2u);
    Tick(1);
    EXPECT_EQ(LastStatusLine(), "[FAIL:] [2 T]Warm Start TTFF test timeout!");
    EXPECT_EQ(Window().GetDlgItemText(IDC_TTFF_TOTALS), "[2 Times]  [TTFF timeout!]");
    EXPECT_EQ(Window().GetDlgItemText(IDC_TTFF), "30.0s");

    Tick(1 + 399);
    CVantrelDlgTestPeer(Window()).Fixed() = true;
    Tick(2);
    // The last trial's lines, then the module's verdict.
    EXPECT_EQ(StatusLines().end()[-3], "[PASS:] [3 T]TTFF  40.0s, AVG TTFF: 35.0s");
    EXPECT_EQ(LastStatusLine(), "[FAIL:] Module: FAIL, 1 of 3 trials timed out");
    EXPECT_EQ(Window().GetDlgItemText(IDC_TTFF_TOTALS), "[3 Times]  [AVG TTFF: 35.0s]");
    EXPECT_EQ(Window().GetDlgItemText(IDC_TTFF), "40.0s");
    EXPECT_FALSE(TestRunning());
    EXPECT_TRUE(Window().IsItemEnabled(IDC_START));
    EXPECT_TRUE(Window().IsItemEnabled(IDC_STOP));
}

TEST_F(TtffCycleTest, AFixKeptAfterTheRestartTimesOutTheTrialAtTheLimit)
{
    OpenWithoutRun(kRx20);
    CVantrelDlgTestPeer(Window()).Fixed() = true;
    PressStart(kWarm, 45, 2);
    for (const int trial : {1, 2}) {
        SCOPED_TRACE(trial);
        // Each trial's wait for the fix to go counts from its own restart.
        Tick(450);
        EXPECT_EQ(Window().Station().Cycle().Phase(), 1);
        EXPECT_EQ(StatusLines().size(), static_cast<std::size_t>(trial - 1));
        Tick(1);
        // The trial's line; the last one's is followed by the module's verdict.
        EXPECT_EQ(StatusLines().at(static_cast<std::size_t>(trial - 1)),
                  "[FAIL:] [" + std::to_string(trial) + " T]Warm Start TTFF test timeout!");
        EXPECT_EQ(Window().GetDlgItemText(IDC_TTFF_TOTALS), "[" + std::to_string(trial) + " Times]  [TTFF timeout!]");
    }
    EXPECT_EQ(Window().GetDlgItemText(IDC_INFO), "[INFO:] Send Restart command.");
    EXPECT_FALSE(TestRunning());
    EXPECT_TRUE(Window().IsItemEnabled(IDC_START));
    ASSERT_EQ(Window().Station().TrialRecords().size(), 2u);
    EXPECT_FALSE(Window().Station().TrialRecords()[1].passed);
}

TEST_F(TtffCycleTest, ARestartSentenceWithoutAnswerFailsWithItsLines)
{
    OpenWithoutRun(kRx20, {"--silent"});
    // The exchange gives up after more than one whole second: two or three.
    PressStart(kWarm, 1, 1);
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"[FAIL:] Connect module timeout!please check."});
    EXPECT_EQ(Window().GetDlgItemText(IDC_INFO), "[FAIL] Connect timeout!please check.");
    EXPECT_TRUE(TestRunning()) << "the trial goes on and times out";
    Window().UserClicked(IDC_STOP);
}

TEST_F(TtffCycleTest, Rx30BooksTheChipsOwnTtffWhenTheTickFallsOnItsReport)
{
    OpenWithoutRun(kRx30);
    // No start type: the runner is left alone by the restarts.
    Window().SetCurSel(IDC_STARTTYPE, -1);
    Window().SetDlgItemText(IDC_TIMELIMIT, "10");
    Window().SetDlgItemText(IDC_TESTTIMES, "2");
    Window().UserClicked(IDC_START);
    // An epoch with a position, ending in the chip's report.
    const std::string report =
        vantrel::Station::AddNmeaChecksum("$GPGGA,120000.00,3150.0000,N,11720.0000,E,1,08,1.10,50.0,M,0.0,M,,") +
        vantrel::Station::AddNmeaChecksum("$PGLOR,FIX,50.0");

    // The report ends with its read: a later tick counts its own time.
    Tick(1 + 5);
    Window().Station().TakeNmeaRead(report);
    ASSERT_TRUE(Window().Station().Fixed());
    EXPECT_FALSE(Window().Station().ChipFix());
    Tick(2);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"[PASS:] [1 T]TTFF  0.6s, AVG TTFF: 0.6s",
                                                        "[INFO:] [1 T]Wire TTFF not measured"}));

    // A tick between the report and the end of its read books the chip's
    // value, even above the time limit.
    CVantrelDlgTestPeer(Window()).Fixed() = false;
    Tick(1 + 2);
    Window().Station().TakeNmeaRead(report);
    CVantrelDlgTestPeer(Window()).ChipFix() = true;
    Tick(2);
    EXPECT_EQ(StatusLines().end()[-3], "[PASS:] [2 T]TTFF  50.0s, AVG TTFF: 25.3s");
    EXPECT_EQ(LastStatusLine(), "[PASS:] Module: PASS");
    EXPECT_FALSE(TestRunning());
}

} // namespace
} // namespace vantrel::e2e
