// The record of each module tested, made through the real window with X
// input alone: the test plan in the station's folder asks for the module's
// serial number at Start; a scanner types a malformed number (refused, the
// prompt stays and the next scan replaces it) and then a good one; the run's
// verdict shows under the window's controls, covering none of them; and
// `vantrel-cli results list` finds the run in results.db. The plan is read
// afresh for each module: tightened before the second, it fails that one.
#include "DesktopTest.h"

#include "res/resource.h"
#include "support/CliRun.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

namespace vantrel::desktop {
namespace {

const std::string kPrompt = "Serial number";
const std::string kPattern = "^SN[0-9]{2}-[0-9]{4}$";
// For a window to show or a control to follow the input: far above what an
// idle machine needs, as the machine is shared.
constexpr auto kReact = 15s;
// Two cold starts of 1.5 s each with their restarts take seconds; the bound
// leaves room for a loaded machine and a sanitizer build of the station.
constexpr auto kTwoTrials = 90s;

class DesktopModuleRecord : public DesktopTest {
protected:
    // The plan: a serial number of the pattern, and the TTFF's 95th
    // percentile at most `highSeconds`.
    void WritePlan(const std::string& highSeconds)
    {
        std::ofstream plan(Station().WorkDir() / "TestPlan.ini");
        plan << "[Plan]\nName=Line 3\nAskSerial=1\nSerialPattern=" << kPattern << "\n";
        plan << "[Limit.ColdP95]\nMeasurement=ttff.p95\nOperator=<=\nHigh=" << highSeconds << "\nUnit=s\n";
    }
    // Start, once the last test has ended; the report that shows the
    // plan's prompt, which then has the keyboard.
    std::optional<UiSnapshot> PressStart()
    {
        const auto enabled = Station().WaitFor(
            [](const UiSnapshot& ui) {
                const nlohmann::json* start = ui.Control(kMainWindow, IDC_START);
                return start && start->value("enabled", false);
            },
            kReact);
        if (!enabled || !Station().ClickControl(kMainWindow, IDC_START))
            return std::nullopt;
        return Station().WaitFor([](const UiSnapshot& ui) { return ui.Active(kPrompt); }, kReact);
    }
    // Types as a scanner does: the characters, then Return.
    void Scan(const std::string& serial)
    {
        Station().Input().Type(serial);
        Station().Input().Key("Return");
    }
    // The prompt gone and the run judged.
    std::optional<UiSnapshot> WaitForVerdict()
    {
        return Station().WaitFor(
            [](const UiSnapshot& ui) { return !ui.Window(kPrompt) && !ui.Text(kMainWindow, IDC_VERDICT).empty(); },
            kTwoTrials);
    }
    std::vector<std::string> ResultsList()
    {
        const ProgramRun list = RunCli({"results", "list", "--db", (Station().WorkDir() / "results.db").string()});
        EXPECT_EQ(list.status, 0) << list.output;
        std::vector<std::string> lines;
        std::istringstream text(list.output);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
};

// The strip lies whole in the window, its texts fit, and it lies under
// every other control.
void ExpectVerdictUnderTheControls(const UiSnapshot& ui)
{
    EXPECT_EQ(LayoutFaults(ui, kMainWindow), std::vector<std::string>{});
    const ProbeRect verdict(ui.Control(kMainWindow, IDC_VERDICT)->at("geometry"));
    for (const nlohmann::json* control : ui.Controls(kMainWindow)) {
        const int id = control->value("controlId", -1);
        if (id != IDC_VERDICT && id != IDC_VERDICT_DETAIL) {
            EXPECT_LE(ProbeRect(control->at("geometry")).Bottom(), verdict.y) << id;
        }
    }
}

TEST_F(DesktopModuleRecord, EachModuleIsAskedForItsScannedSerialJudgedShownAndKept)
{
    Start();
    WritePlan("30");
    ASSERT_TRUE(SetUpAndRun());
    EXPECT_EQ(Now().Text(kMainWindow, IDC_VERDICT), "") << "no verdict before the first module";
    ASSERT_TRUE(Station().ChooseFromList(kMainWindow, IDC_STARTTYPE, "COLD"));
    ASSERT_TRUE(Station().ReplaceText(kMainWindow, IDC_TESTTIMES, "2", "2")) << Now().Text(kMainWindow, IDC_TESTTIMES);

    ASSERT_TRUE(PressStart()) << ::testing::PrintToString(StatusLines());
    Scan("SN1-0042");
    const std::string refusal = "The serial number does not match the plan's pattern " + kPattern + ".";
    const auto refused = Station().WaitFor(
        [&](const UiSnapshot& ui) { return ui.Text(kPrompt, IDC_SERIAL_REFUSAL) == refusal; }, kReact);
    ASSERT_TRUE(refused) << Now().Text(kPrompt, IDC_SERIAL_REFUSAL);
    EXPECT_TRUE(refused->Active(kPrompt)) << "the prompt stays open";
    EXPECT_EQ(LayoutFaults(*refused, kPrompt), std::vector<std::string>{});

    // The refused number is selected: the next scan replaces it.
    Scan("SN01-0042");
    const auto passed = WaitForVerdict();
    ASSERT_TRUE(passed) << ::testing::PrintToString(StatusLines());
    EXPECT_EQ(passed->Text(kMainWindow, IDC_VERDICT), "PASS");
    EXPECT_EQ(passed->Text(kMainWindow, IDC_VERDICT_DETAIL), "Serial SN01-0042");
    ExpectVerdictUnderTheControls(*passed);

    WritePlan("0.5");
    const auto asked = PressStart();
    ASSERT_TRUE(asked) << ::testing::PrintToString(StatusLines());
    EXPECT_EQ(asked->Text(kMainWindow, IDC_VERDICT), "") << "the last verdict goes when the next module starts";
    Scan("SN01-0043");
    const auto failed = WaitForVerdict();
    ASSERT_TRUE(failed) << ::testing::PrintToString(StatusLines());
    EXPECT_EQ(failed->Text(kMainWindow, IDC_VERDICT), "FAIL");
    EXPECT_THAT(failed->Text(kMainWindow, IDC_VERDICT_DETAIL),
                MatchesRegex(R"(Serial SN01-0043: TTFF p95 [0-9]+\.[0-9] s > 0\.5 s)"));
    ExpectVerdictUnderTheControls(*failed);

    // Newest first; the refused number made no run.
    EXPECT_THAT(ResultsList(), ElementsAre(StartsWith("STARTED"), AllOf(HasSubstr(" SN01-0043 "), EndsWith(" FAIL")),
                                           AllOf(HasSubstr(" SN01-0042 "), EndsWith(" PASS"))));
}

} // namespace
} // namespace vantrel::desktop
