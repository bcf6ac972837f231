// What an operator does with the window, through the X server only: the
// settings dialog, Run, a TTFF test, the tool bar's Stop and Run, and Enter
// in the command combo.
#include "DesktopTest.h"
#include "sim/TruthFixes.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace vantrel::desktop {
namespace {

// The module's true TTFF of each trial's restart sentence, in order: the
// real time from its first epoch without a fix to its first with one.
std::vector<double> TrueTtffs(const std::filesystem::path& truth)
{
    std::vector<double> ttffs;
    for (const auto& fix : simtest::TrialFixes(truth, "PSRF101"))
        ttffs.push_back(fix.interval);
    return ttffs;
}

// A passed trial's status line; the module's verdict ("[PASS:] Module: PASS")
// follows the last one.
bool IsTrialPass(const std::string& line)
{
    return line.rfind("[PASS:] [", 0) == 0;
}

double BookedTtff(const std::string& passLine)
{
    static const std::regex kPass(R"(\[PASS:\] \[\d+ T\]TTFF  (\d+\.\d)s, AVG TTFF: \d+\.\ds)");
    std::smatch m;
    EXPECT_TRUE(std::regex_match(passLine, m, kPass)) << passLine;
    return m.empty() ? -1 : std::stod(m[1]);
}

// The report once `trials` trials have been booked, passed or failed.
std::optional<UiSnapshot> WaitForTrials(const DesktopStation& station, std::size_t trials)
{
    return station.WaitFor(
        [trials](const UiSnapshot& ui) {
            return DesktopStation::CountStatus(ui, "[PASS:]") + DesktopStation::CountStatus(ui, "[FAIL:]") >= trials;
        },
        90s);
}

TEST_F(DesktopTest, SettingsRunAndATtffTestOfTwoTrialsChosenWithTheMouseAndKeyboard)
{
    Start();
    ASSERT_TRUE(SetUpAndRun());

    ASSERT_TRUE(Station().ChooseFromList(kMainWindow, 1002, "COLD"));
    ASSERT_TRUE(Station().ReplaceText(kMainWindow, 1033, "2", "2")) << Now().Text(kMainWindow, 1033);
    ASSERT_TRUE(Station().ClickControl(kMainWindow, 1007));

    // Two trials of 1.5 s each, with their restarts: far less than the bound.
    const auto done = WaitForTrials(Station(), 2);
    ASSERT_TRUE(done) << ::testing::PrintToString(StatusLines());
    std::vector<double> booked;
    for (const auto& line : done->Lines(kMainWindow, 1017))
        if (IsTrialPass(line))
            booked.push_back(BookedTtff(line));
    ASSERT_EQ(booked.size(), 2u) << ::testing::PrintToString(StatusLines());
    EXPECT_EQ(done->Text(kMainWindow, 1034).rfind("[2 Times]", 0), 0u) << done->Text(kMainWindow, 1034);

    // The window counts 100 ms ticks of its UI thread; under X on a loaded
    // machine (or a sanitizer build) ticks are lost and reads come late,
    // where the module's truth is exact. A second, ten ticks, either way.
    const std::vector<double> truth = TrueTtffs(Station().TruthFile());
    ASSERT_EQ(truth.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("trial " + std::to_string(i + 1));
        EXPECT_GT(booked[i], 0.0);
        EXPECT_NEAR(booked[i], truth[i], 1.0);
    }
}

// A module of another make that takes MediaTek's restarts alone: chosen as
// Other with its protocol in the settings dialog, it is restarted cold by
// PMTK103, loses its fix and the trial is booked with its true TTFF.
TEST_F(DesktopTest, AModuleOfAnotherMakeIsRestartedByTheProtocolChosenInTheSettingsDialog)
{
    Start(1.0, {"--protocol", "pmtk"}, "Other");
    constexpr int kRestartList = 1131;
    const std::string problem = Station().SetUpModule("Other", nullptr, false, {{kRestartList, "MediaTek PMTK"}});
    ASSERT_EQ(problem, "");
    ASSERT_TRUE(Station().ClickToolButton("Run"));
    // Other's bring-up says nothing: the Pause button shows once the
    // module is read.
    ASSERT_TRUE(Station().WaitFor([](const UiSnapshot& ui) { return ui.Control(kMainWindow, 1023) != nullptr; },
                                  kBringUpBound))
        << ::testing::PrintToString(StatusLines());

    // PMTK has a hot start: the start-type list offers HOT.
    std::vector<std::string> startTypes;
    const auto readStartTypes = [&startTypes](int id, const UiSnapshot& open) {
        const nlohmann::json* list = open.Control(kMainWindow, id);
        if (!list || !list->contains("popup"))
            return;
        for (const auto& row : list->at("popup").at("rows"))
            startTypes.push_back(row.at("text").get<std::string>());
    };
    ASSERT_TRUE(Station().ChooseFromList(kMainWindow, 1002, "COLD", readStartTypes));
    EXPECT_EQ(startTypes, (std::vector<std::string>{"WARM", "COLD", "HOT"}));
    ASSERT_TRUE(Station().ReplaceText(kMainWindow, 1033, "1", "1")) << Now().Text(kMainWindow, 1033);
    ASSERT_TRUE(Station().ClickControl(kMainWindow, 1007));

    // One trial of 1.5 s with its restart: far less than the bound.
    const auto done = WaitForTrials(Station(), 1);
    ASSERT_TRUE(done) << ::testing::PrintToString(StatusLines());
    EXPECT_EQ(DesktopStation::CountStatus(*done, "[PASS:] [1 T]TTFF"), 1u) << ::testing::PrintToString(StatusLines());
    // The module's truth: a fix lost on PMTK's cold restart and found again
    // (a second of slack, as above, for the window's lost ticks).
    const std::vector<simtest::TruthFix> truth = simtest::TrialFixes(Station().TruthFile(), "PMTK103");
    ASSERT_EQ(truth.size(), 1u);
    for (const auto& line : done->Lines(kMainWindow, 1017)) {
        if (IsTrialPass(line)) {
            EXPECT_NEAR(BookedTtff(line), truth[0].interval, 1.0);
        }
    }
}

TEST_F(DesktopTest, AllTalkersTickedShowsAMultiSystemModulesSatellitesBySystem)
{
    Start(1.0, {"--talkers", "gn"});
    ASSERT_TRUE(SetUpAndRun(nullptr, true));
    // The twelve SV boxes: every one a system's letter and a number, and
    // more than one system among them.
    static const std::regex kLabel("[GRE][0-9]{2}");
    const auto shown = Station().WaitFor(
        [](const UiSnapshot& ui) {
            for (int id = 2052; id < 2052 + 12; ++id) {
                if (!std::regex_match(ui.Text(kMainWindow, id), kLabel))
                    return false;
            }
            return ui.Text(kMainWindow, 1035) == "FIXED";
        },
        kBringUpBound);
    ASSERT_TRUE(shown) << Now().Text(kMainWindow, 2052);
    std::set<char> systems;
    for (int id = 2052; id < 2052 + 12; ++id)
        systems.insert(shown->Text(kMainWindow, id)[0]);
    EXPECT_GE(systems.size(), 2u);
}

TEST_F(DesktopTest, ToolBarStopThenRunAtOnceBringsTheModuleUpAgain)
{
    Start();
    ASSERT_TRUE(SetUpAndRun());
    const auto stop = Station().ToolButtonAt("Stop");
    const auto run = Station().ToolButtonAt("Run");
    ASSERT_TRUE(stop && run);

    // Both clicks within a few milliseconds: Run comes while Stop still waits
    // for the reading loop to leave.
    Station().Input().ClickBoth(*stop, *run);
    const auto ended = Station().WaitFor(
        [](const UiSnapshot& ui) {
            return DesktopStation::CountStatus(ui, kNmeaPass) > 1 || DesktopStation::CountStatus(ui, "[FAIL") > 0;
        },
        kBringUpBound);
    ASSERT_TRUE(ended) << ::testing::PrintToString(StatusLines());
    const UiSnapshot& ui = *ended;
    EXPECT_EQ(DesktopStation::CountStatus(ui, kNmeaPass), 2u);
    EXPECT_EQ(DesktopStation::CountStatus(ui, "[FAIL:] Connect Module fail!please retry."), 0u);
    EXPECT_EQ(DesktopStation::CountStatus(ui, "[FAIL"), 0u) << ::testing::PrintToString(StatusLines());
    EXPECT_EQ(ui.Report().value("windows", nlohmann::json::array()).size(), 1u) << "no message box";
}

TEST_F(DesktopTest, ReturnAndKeypadEnterInTheCommandComboSendWhatWasTyped)
{
    Start();
    ASSERT_TRUE(SetUpAndRun());

    const struct {
        const char* key;
        std::size_t repliesBefore;
    } rows[] = {{"Return", 0}, {"KP_Enter", 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        ASSERT_TRUE(Station().ReplaceText(kMainWindow, 1124, "at", "AT")) << Now().Text(kMainWindow, 1124);
        Station().Input().Key(row.key);
        // The Main port's reply comes within a second; the UI thread waits
        // for it, so the bound is the reply's time limit and then some.
        EXPECT_TRUE(Station().WaitForStatus("[Return:]", 20s, row.repliesBefore))
            << ::testing::PrintToString(StatusLines());
        EXPECT_EQ(Now().Text(kMainWindow, 1126), "[PASS:] Command has send.");
    }
}

// The tool bar's Stop during a TTFF test ends the test with the run: no
// trial is booked after it, no restart goes to the closed ports, and Start
// is offered again at once.
TEST_F(DesktopTest, ToolBarStopDuringATtffTestEndsTheTest)
{
    Start();
    ASSERT_TRUE(SetUpAndRun());
    ASSERT_TRUE(Station().ReplaceText(kMainWindow, 1032, "1", "1")) << Now().Text(kMainWindow, 1032);
    ASSERT_TRUE(Station().ReplaceText(kMainWindow, 1033, "50", "50")) << Now().Text(kMainWindow, 1033);
    ASSERT_TRUE(Station().ClickControl(kMainWindow, 1007));
    ASSERT_TRUE(Station().WaitFor([](const UiSnapshot& ui) { return ui.Text(kMainWindow, 1004).find("Testing") !=
                                                                      std::string::npos; },
                                  kBringUpBound))
        << Now().Text(kMainWindow, 1004);
    ASSERT_TRUE(Station().ClickToolButton("Stop"));

    const auto startOffered = Station().WaitFor(
        [](const UiSnapshot& ui) {
            const nlohmann::json* start = ui.Control(kMainWindow, 1007);
            return start && start->value("enabled", false);
        },
        30s);
    ASSERT_TRUE(startOffered) << ::testing::PrintToString(StatusLines());
    const auto trials = [](const UiSnapshot& ui) {
        return DesktopStation::CountStatus(ui, "[PASS:] [") + DesktopStation::CountStatus(ui, "[FAIL:] [");
    };
    const std::size_t booked = trials(*startOffered);
    // A test that went on would book a timeout every limit (1 s) and a
    // restart's wait on the closed port (5 s): three of them fit in 20 s.
    const auto more = Station().WaitFor([&](const UiSnapshot& ui) { return trials(ui) > booked; }, 20s);
    EXPECT_FALSE(more) << ::testing::PrintToString(StatusLines());
    EXPECT_EQ(Now().Text(kMainWindow, 1004), "[INFO] Test Stop!");
}

// A stop request reaches the window whatever is open: the settings dialog is
// closed as its close box closes it, then the window. SIGHUP (its terminal
// closed) is one as SIGTERM and SIGINT are.
TEST_F(DesktopTest, ASignalClosesTheSettingsDialogAndThenTheWindow)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Start();
        ASSERT_TRUE(Station().ClickToolButton("Setup"));
        ASSERT_TRUE(Station().WaitFor([](const UiSnapshot& ui) { return ui.Active(kSettingsWindow); }, 30s));
        ASSERT_EQ(::kill(Station().StationPid(), signal), 0);
        // Closing takes a second or two; a window that waited for the dialog
        // would still be there after any bound.
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (Station().StationRunning() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(Station().StationRunning()) << Station().StationMessages();
        // Closed with its closing steps: the settings saved.
        EXPECT_TRUE(std::filesystem::exists(Station().WorkDir() / "Config.ini"));
        TearDown();
    }
}

} // namespace
} // namespace vantrel::desktop
