// Run against the simulated module: the bring-up of every model with its
// status lines in order, and every way a run fails.
#include "StationFixture.h"

#include "res/resource.h"
#include "settings/SET.h"

#include <filesystem>

using namespace std::chrono_literals;

namespace vantrel::e2e {
namespace {

const char* const kPowerOn = "[INFO:] Please Open module power,connecting...";
const char* const kAtTest = "[INFO:] 'AT' command Test com port!";
const char* const kWaitNmea = "[INFO:] Waitting for GPS NMEA output...";
const char* const kNmeaPass = "[INFO:] GPS NMEA output pass!";

class BringUpTest : public StationFixture {};

TEST_F(BringUpTest, EachModelIsBroughtUpWithItsStatusLinesInOrderAndThenRead)
{
    struct Row {
        const char* name;
        int model;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"RX10",
         kRx10,
         {kPowerOn, kAtTest, "[INFO:] AT+CGPSPWR=1 Power on!", "[INFO:] AT+CGPSRST=0 Module reset!", kWaitNmea,
          kNmeaPass}},
        {"RX20", kRx20, {kPowerOn, kNmeaPass}},
        {"RX20MCU", kRx20Mcu, {kPowerOn, kAtTest, "[INFO:] AT+MPOWER=5,1 Power on!", kWaitNmea, kNmeaPass}},
        {"Other", kOther, {}},
        {"RX30", kRx30, {kPowerOn, "[INFO:] Run GPS NMEA output...", kWaitNmea, kNmeaPass}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ports ports;
        if (row.model == kRx30) {
            WriteRunnerConfig("Bat/gpsconfig50.xml", 20);
            ports = StartPairs(2);
        } else {
            ports = StartSim({"--model", row.name, "--time-scale", "20", "--seed", "1"});
        }
        Apply(row.model, ports);

        ASSERT_TRUE(RunUntilReading()) << ::testing::PrintToString(StatusLines());
        EXPECT_EQ(StatusLines(), row.lines);
        EXPECT_TRUE(Window().Station().ModuleUp());
        // The loop shows what the module sends.
        EXPECT_TRUE(ServeUntil([this] { return Window().GetDlgItemText(IDC_RAW).find("$GPGGA") != std::string::npos; },
                               10s));
        EXPECT_TRUE(Window().IsItemVisible(IDC_PAUSE));
        EXPECT_TRUE(Window().Station().Ports()[0].IsOpen());
        if (row.model == kRx30) {
            // Main and PAIR belong to the runner, which runs in the JobID mode.
            EXPECT_FALSE(Window().Station().Ports()[1].IsOpen());
            EXPECT_FALSE(Window().Station().Ports()[2].IsOpen());
            const std::vector<std::vector<std::string>> runner = {{"Bat/gps50", "Bat/gpsconfig50.xml", "Periodic"}};
            EXPECT_EQ(Runners(), runner);
        } else {
            EXPECT_EQ(Window().Station().Ports()[1].IsOpen(), row.model != kRx20);
        }
        EXPECT_TRUE(MessageBoxTexts().empty());
        EndCase();
    }
}

TEST_F(BringUpTest, EachFailureEndsTheRunWithWhatTheOperatorIsShown)
{
    const std::string missing = (WorkDir().Path() / "no-such-port").string();
    struct Row {
        const char* name;
        std::vector<std::string> simArgs; // none: no module at all
        int model;
        bool namesGiven;
        int timeLimit;
        std::vector<std::string> lines; // a line ending in '*' is matched up to the '*'
        std::string box;
        std::string info; // the info line afterwards; empty: as the window opened
        bool reads;
        bool moduleUp; // false: Start asks for Run again
    };
    const std::vector<Row> rows = {
        {"empty port names", {}, kRx10, false, 45, {}, "[INFO] Please select a COM port!", "", false, false},
        {"a port that cannot open",
         {},
         kRx20,
         true,
         45,
         {"[FAIL] Open COM port fail!", "[INFO] " + missing + ": *"},
         "",
         "[INFO] Please check COM port!",
         false,
         false},
        {"a silent module",
         {"--model", "RX10", "--silent"},
         kRx10,
         true,
         45,
         {kPowerOn, kAtTest, "[FAIL:] Connect Module fail!please retry."},
         "",
         "",
         false,
         false},
        {"a module without NMEA",
         {"--model", "RX10", "--no-nmea"},
         kRx10,
         true,
         1,
         {kPowerOn, kAtTest, "[INFO:] AT+CGPSPWR=1 Power on!", "[INFO:] AT+CGPSRST=0 Module reset!", kWaitNmea,
          "[FAIL:] No GPS NMEA output!please check."},
         "",
         "",
         false,
         false},
        {"a model outside the list", {"--model", "RX20"}, 7, true, 45, {}, "[FAIL:] Log path set error!", "", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ports ports = {{"gps", missing}, {"main", missing}};
        if (!row.simArgs.empty()) {
            std::vector<std::string> args = row.simArgs;
            args.insert(args.end(), {"--time-scale", "20", "--seed", "1"});
            ports = StartSim(args);
        }
        if (!row.namesGiven)
            ports = {{"gps", ""}, {"main", ""}};
        Apply(row.model, ports);
        Window().SetDlgItemText(IDC_TIMELIMIT, std::to_string(row.timeLimit));

        EXPECT_EQ(RunUntilReading(), row.reads);
        const auto lines = StatusLines();
        ASSERT_EQ(lines.size(), row.lines.size()) << ::testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& want = row.lines[i];
            if (!want.empty() && want.back() == '*')
                EXPECT_EQ(lines[i].substr(0, want.size() - 1), want.substr(0, want.size() - 1));
            else
                EXPECT_EQ(lines[i], want);
        }
        const auto boxes = Host().MessageBoxes();
        if (row.box.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, row.box);
            EXPECT_FALSE(boxes[0].fromUiThread) << "the worker shows its own message boxes";
        }
        EXPECT_EQ(Window().Station().ModuleUp(), row.moduleUp);
        if (!row.reads) {
            EXPECT_FALSE(Window().Station().Running());
            for (const auto& port : Window().Station().Ports())
                EXPECT_FALSE(port.IsOpen());
        }
        EXPECT_EQ(Window().GetDlgItemText(IDC_INFO), row.info.empty() ? "INFO:" : row.info);
        if (!row.moduleUp) {
            Window().UserClicked(IDC_START);
            const auto texts = MessageBoxTexts();
            EXPECT_EQ(texts.empty() ? std::string() : texts.back(), "Click Run first!");
            EXPECT_FALSE(Host().IsTimerRunning(Window(), 1));
        }
        EndCase();
    }
}

TEST_F(BringUpTest, RunBeforeAnyOkOpensTheSettingsAndRunsWhateverTheOperatorDid)
{
    bool settingsShown = false;
    Host().ScriptModal(IDD_SET, [&](CDialog&) {
        settingsShown = true;
        return IDCANCEL;
    });
    EXPECT_FALSE(RunUntilReading());
    EXPECT_TRUE(settingsShown);
    EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"[INFO] Please select a COM port!"});
    EXPECT_TRUE(StatusLines().empty());
}

} // namespace
} // namespace vantrel::e2e
