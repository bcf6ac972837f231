// The window and vantrel-cli are two views of one station: a cold TTFF test
// of the same simulated module and seed gives the same status lines and the
// same ttff.csv rows through either, apart from the times.
#include "CliProcess.h"
#include "StationFixture.h"

#include "stats/TrialCsv.h"

#include <regex>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace vantrel::e2e {
namespace {

// A line with its figures (seconds, epochs) as '#': the times differ from
// run to run, the words and the trial numbers in brackets do not.
std::string WithoutFigures(const std::string& line)
{
    static const std::regex kFigure(R"((\d+\.\d+s?)|(\d+ (epochs|checksum errors)))");
    return std::regex_replace(line, kFigure, "#");
}

// The lines of the test itself: after the bring-up's last line, without the
// information line's changes and the report printed after the test.
std::vector<std::string> TestLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> test;
    bool begun = false;
    for (const std::string& line : lines) {
        if (begun && line.rfind("info: ", 0) != 0 && line.rfind("statistics: ", 0) != 0 &&
            line.rfind("verdict: ", 0) != 0)
            test.push_back(WithoutFigures(line));
        begun = begun || line == "[INFO:] GPS NMEA output pass!";
    }
    return test;
}

// What a row says apart from its times and its port.
std::vector<std::string> RowsOf(const fs::path& file)
{
    std::vector<std::string> rows;
    for (const TrialRecord& record : TrialCsv::ReadFile(file.string()))
        rows.push_back(std::to_string(record.trial) + " " + record.startType + " " + record.model + " " +
                       (record.passed ? "passed" : "failed"));
    return rows;
}

class TwoViewsTest : public StationFixture {};

TEST_F(TwoViewsTest, TheWindowAndTheCommandLineTellTheSameColdTest)
{
    const std::vector<std::string> sim = {"--model", "RX10", "--time-scale", "20", "--seed", "11"};
    Apply(kRx10, StartSim(sim));
    ASSERT_TRUE(RunUntilReading());
    EXPECT_TRUE(Station().RunTtff(1, 30, 2));
    std::vector<std::string> window;
    for (const std::string& line : StatusLines())
        window.push_back(WithoutFigures(line));
    const std::vector<std::string> windowRows = RowsOf(WorkDir().Path() / "ttff.csv");
    EndCase();

    const fs::path cliDir = WorkDir().Path() / "cli";
    const Ports ports = StartSim(sim);
    const CliResult cli = RunCli({"ttff", "--workdir", cliDir.string(), "--model", "RX10", "--gps", ports.at("gps"),
                                  "--main", ports.at("main"), "--start", "cold", "--limit", "30", "--trials", "2"},
                                 WorkDir().Path() / "cli-output.txt", 90s);
    EXPECT_EQ(cli.status, 0) << ::testing::PrintToString(cli.lines);

    // Each trial's pass and wire lines, then the module's verdict.
    ASSERT_EQ(window.size(), 5u) << ::testing::PrintToString(window);
    EXPECT_EQ(TestLines(cli.lines), window);
    ASSERT_EQ(windowRows.size(), 2u);
    EXPECT_EQ(RowsOf(cliDir / "ttff.csv"), windowRows);
}

} // namespace
} // namespace vantrel::e2e
