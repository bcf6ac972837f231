// The command console against the simulated module: both routes, every
// outcome and its colour, and the port rules per model.
#include "StationFixture.h"

#include "res/resource.h"

#include <filesystem>

namespace vantrel::e2e {
namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Typed with lower-case letters and no checksum, so the station has to frame it before the module
// can accept it.
const char* const kWarmRestart = "$psrf101,-2686700,-4304200,3851624,96000,497260,921,12,2";

class ConsoleTest : public StationFixture {
public:
    // StartSim hands this path to the simulator and TruthEvents reads it back. The file lies in
    // the working directory, which EndCase leaves alone, so checks look at the last event and not
    // at the number of events.
    std::string Truth() const { return (WorkDir().Path() / "truth.jsonl").string(); }
};

// Each row gets its own station and, where it needs one, its own simulator. What Send returns is
// compared first, then the colour, then whatever the row's own check looks at.
TEST_F(ConsoleTest, EachCommandTakesItsRouteAndShowsItsOutcome)
{
    // Nothing creates this path in the working directory, so opening it fails for both ports.
    const std::string missing = (WorkDir().Path() / "no-such-port").string();
    enum class Ports { None, Missing, Empty, Module };
    struct Row {
        const char* name;
        const char* simModel; // the module behind the ports, for Ports::Module
        int model;
        Ports ports;
        std::string command;
        // Empty when the port check stops the command first: the message is then in the status
        // lines or in a message box, and the colour is not compared.
        std::string outcome;
        COLORREF colour;
        // May be null. It runs before EndCase, while the window and its ports are still there to
        // look at.
        std::function<void(ConsoleTest&)> check;
    };
    const std::vector<Row> rows = {
        {"settings never confirmed", "", kRx10, Ports::None, "AT", "[INFO:] Set comport first.", kRed,
         [](ConsoleTest& t) {
             for (const auto& port : t.Window().Station().Ports())
                 EXPECT_FALSE(port.IsOpen());
         }},
        {"AT passed, typed in lower case", "RX10", kRx10, Ports::Module, "at+cgpsstatus?",
         "[PASS:] Command has send.", kBlue,
         [](ConsoleTest& t) {
             // The whole reply, line ends and all, follows the head.
             const std::string status = t.Window().GetDlgItemText(IDC_STATUS);
             // With 0 as the start, rfind can match at the very beginning only, which makes this a
             // prefix test.
             EXPECT_EQ(status.rfind("[Return:] ", 0), 0u);
             EXPECT_NE(status.find("+CGPSSTATUS: Location"), std::string::npos) << status;
             EXPECT_NE(status.find("OK\r\n"), std::string::npos) << status;
         }},
        {"AT refused", "RX10", kRx10, Ports::Module, "AT+NOSUCH", "[FAIL:] Command send fail.", kRed, nullptr},
        {"NMEA passed, typed in lower case", "Other", kOther, Ports::Module, kWarmRestart,
         "[PASS:] The Command has send.", kBlue,
         [](ConsoleTest& t) {
             // The module took the framed sentence as a warm restart.
             const auto restarts = TruthEvents(t.Truth(), "restart");
             // Leaves only this lambda when it fails, so back() is not called on an empty list and
             // the row still reaches EndCase.
             ASSERT_FALSE(restarts.empty());
             EXPECT_EQ(restarts.back()["source"], "PSRF101");
             EXPECT_EQ(restarts.back()["kind"], "warm");
         }},
        {"a sentence holding AT goes to the Main port", "Other", kOther, Ports::Module, "$pstat,1",
         "[FAIL:] Command send fail.", kRed, nullptr},
        // An RX10 that is not powered sends no NMEA: the 10 s limit runs out.
        {"NMEA without output", "RX10", kRx10, Ports::Module, kWarmRestart, "[FAIL:] Command send fail.", kRed,
         nullptr},
        {"neither AT nor $", "RX10", kRx10, Ports::Module, "hello", "[INFO:] Not support the command!", kRed,
         nullptr},
        {"AT under the RX20", "RX20", kRx20, Ports::Module, "AT", "[INFO:] Main Com port no open!", kRed,
         [](ConsoleTest& t) { EXPECT_TRUE(t.Window().Station().Ports()[0].IsOpen()); }},
        {"a port that cannot open", "", kRx10, Ports::Missing, "AT", "", kRed,
         [](ConsoleTest& t) {
             EXPECT_EQ(t.StatusLines().at(0), "[FAIL] Open COM port fail!");
             EXPECT_EQ(t.Window().GetDlgItemText(IDC_INFO), "[INFO] Please check COM port!");
             for (const auto& port : t.Window().Station().Ports())
                 EXPECT_FALSE(port.IsOpen());
         }},
        {"empty port names", "", kRx10, Ports::Empty, "AT", "", kRed,
         [](ConsoleTest& t) {
             // Compares the whole list, so a second box would fail the row too.
             EXPECT_EQ(t.MessageBoxTexts(), std::vector<std::string>{"[INFO] Please select a COM port!"});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The local enum hides the map type of the same name, hence the qualified name.
        e2e::Ports ports;
        switch (row.ports) {
        case Ports::None:
            break;
        case Ports::Missing:
            // Apply looks up "gps" with at(), which throws for an absent key, so even the rows
            // without a module have to supply it.
            ports = {{"gps", missing}, {"main", missing}};
            break;
        case Ports::Empty:
            ports = {{"gps", ""}, {"main", ""}};
            break;
        case Ports::Module:
            ports = StartSim({"--model", row.simModel, "--time-scale", "20", "--seed", "1", "--truth", Truth()});
            break;
        }
        // Without Apply the window exists but no settings were ever confirmed, which is the state
        // the first row needs.
        if (row.ports != Ports::None)
            Apply(row.model, ports);
        else
            Station();

        EXPECT_EQ(Station().Send(row.command), row.outcome);
        if (!row.outcome.empty()) {
            EXPECT_EQ(Window().GetItemTextColor(IDC_SENDINFO), row.colour);
        }
        // Calling an empty std::function would throw, and several rows have none.
        if (row.check)
            row.check(*this);
        // Without this the next row would get the same station back from Station(), with this
        // row's ports, status lines and message boxes.
        EndCase();
    }
}

} // namespace
} // namespace vantrel::e2e

namespace vantrel::e2e {
namespace {

// Send runs on the test's thread while the worker reads the same module, so a reply taken by the
// wrong side would show as a failed outcome.
TEST_F(ConsoleTest, CommandsSentDuringARunTakeTurnsWithTheReadingLoop)
{
    Apply(kOther, StartSim({"--model", "Other", "--time-scale", "20", "--seed", "1", "--truth", Truth()}));
    ASSERT_TRUE(RunUntilReading());
    // One command for each route: the sentence restarts the module, then the AT command must still
    // get its answer.
    EXPECT_EQ(Station().Send(kWarmRestart), "[PASS:] The Command has send.");
    EXPECT_EQ(Station().Send("AT+CGPSSTATUS?"), "[PASS:] Command has send.");
    EXPECT_TRUE(Window().Station().Reading());
    // The loop goes on reading what the restarted module sends.
    Window().SetDlgItemText(IDC_RAW, "");
    // The raw view was emptied after both commands, so a $GPGGA found here was read later than
    // they were. Text left from before would make the wait end at once.
    EXPECT_TRUE(ServeUntil([this] { return Window().GetDlgItemText(IDC_RAW).find("$GPGGA") != std::string::npos; },
                           std::chrono::seconds(10)));
    EXPECT_EQ(TruthEvents(Truth(), "restart").back()["source"], "PSRF101");
}

TEST_F(ConsoleTest, AFailedPortCheckDuringARunEndsTheReadingLoopWithItsLine)
{
    // Kept for the second Apply at the end: the simulator runs through the whole test, and only
    // the station's settings change.
    const Ports ports = StartSim({"--model", "RX10", "--time-scale", "20", "--seed", "1"});
    Apply(kRx10, ports);
    ASSERT_TRUE(RunUntilReading());

    // A port name cleared in the settings: the console's check closes every
    // port under the running session.
    SettingsOverlay cleared;
    cleared.gps = "";
    Station().ApplySettings(cleared);
    // An empty outcome, as in the table's row with empty port names: the message box carries the
    // message instead.
    EXPECT_EQ(Station().Send("AT"), "");
    EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"[INFO] Please select a COM port!"});
    // The loop sees the closed port at its next pass; the bound allows for a
    // loaded machine.
    ASSERT_TRUE(ServeUntil([this] { return Window().Station().WorkerEnded(); }, std::chrono::seconds(10)));
    // Read only after the worker has ended, since the loop writes this line on its way out.
    EXPECT_EQ(LastStatusLine(), "[FAIL:] GPS COM port closed!please Run again.");
    EXPECT_FALSE(Window().Station().Running());
    EXPECT_FALSE(Window().Station().ModuleUp());
    for (const auto& port : Window().Station().Ports())
        EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(Window().IsItemEnabled(IDC_START));
    EXPECT_FALSE(Window().IsItemEnabled(IDC_STOP));
    // With the run over, Start is refused. The box about the empty port name is still in the list,
    // so the new one is looked up at its end.
    Window().UserClicked(IDC_START);
    EXPECT_EQ(MessageBoxTexts().back(), "Click Run first!");

    // Restoring the names is enough for a fresh run on the same station and the same simulator,
    // with no EndCase between.
    Apply(kRx10, ports);
    EXPECT_TRUE(RunUntilReading()) << ::testing::PrintToString(StatusLines());
}

} // namespace
} // namespace vantrel::e2e
