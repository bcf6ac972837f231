// vantrel-cli ttff --stations, run as a program: two simulated modules tested
// at once, each station with its own working directory, log and trials, and
// one report of both; a station that never comes up fails the whole test.
#include "CliProcess.h"
#include "StationFixture.h"
#include "stats/TrialCsv.h"

#include <algorithm>
#include <fstream>

using namespace std::chrono_literals;

namespace vantrel::e2e {
namespace {

class CliStationsTest : public StationFixture {
protected:
    std::filesystem::path Path(const std::string& name) const { return WorkDir().Path() / name; }

    // RX10 and RX20 on a clock 20 times faster: a cold start of 30 module
    // seconds takes 1.5 s. The RX10 may be silent: it never comes up.
    void StartModules(bool rx10Silent)
    {
        std::vector<std::string> rx10 = {"--model", "RX10", "--time-scale", "20", "--seed", "1"};
        if (rx10Silent)
            rx10.push_back("--silent");
        m_rx10 = StartSim(rx10);
        m_rx20 = StartSim({"--model", "RX20", "--time-scale", "20", "--seed", "2"});
        WriteFileBytes(Path("stations.txt"), "# two modules on one bench\n"
                                             "RX10 gps=" + m_rx10.at("gps") + " main=" + m_rx10.at("main") + "\n"
                                             "\n"
                                             "RX20 gps=" + m_rx20.at("gps") + "   # streams at once\n");
    }

    CliResult Ttff(const std::vector<std::string>& more)
    {
        std::vector<std::string> args = {"ttff",    "--stations", Path("stations.txt").string(),
                                          "--workdir", Path("bench").string(), "--start", "cold", "--limit", "30",
                                          "--trials", "2", "--report", Path("all.json").string()};
        args.insert(args.end(), more.begin(), more.end());
        // Two trials of two seconds at most after a bring-up of a few; a
        // loaded machine may stretch them many times.
        return RunCli(args, Path("out.txt"), 120s);
    }

    nlohmann::json Report() const
    {
        std::ifstream in(Path("all.json"));
        return nlohmann::json::parse(in);
    }

    Ports m_rx10;
    Ports m_rx20;
};

std::size_t FirstIndexOf(const std::vector<std::string>& lines, const std::string& prefix)
{
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(prefix, 0) == 0; });
    return static_cast<std::size_t>(it - lines.begin());
}

std::size_t LastIndexOf(const std::vector<std::string>& lines, const std::string& prefix)
{
    const auto it =
        std::find_if(lines.rbegin(), lines.rend(), [&](const auto& l) { return l.rfind(prefix, 0) == 0; });
    return it == lines.rend() ? lines.size() : static_cast<std::size_t>(lines.rend() - it - 1);
}

TEST_F(CliStationsTest, TwoModulesAreTestedAtOnceIntoOneReport)
{
    StartModules(false);
    const CliResult result = Ttff({});
    const std::string printed = ::testing::PrintToString(result.lines);
    ASSERT_EQ(result.status, 0) << printed;

    // Each child's lines carry its station; both ran at the same time.
    const auto& lines = result.lines;
    EXPECT_NE(FirstIndexOf(lines, "[station-1] [PASS:] [2 T]TTFF  "), lines.size()) << printed;
    EXPECT_NE(FirstIndexOf(lines, "[station-2] [PASS:] [2 T]TTFF  "), lines.size()) << printed;
    EXPECT_LT(FirstIndexOf(lines, "[station-2] "), LastIndexOf(lines, "[station-1] ")) << printed;
    EXPECT_NE(FirstIndexOf(lines, "statistics: all: trials 4, passes 4,"), lines.size()) << printed;

    // Each station kept its own log and its own trials.
    const std::vector<std::pair<std::string, std::string>> stations = {{"RX10", m_rx10.at("gps")},
                                                                       {"RX20", m_rx20.at("gps")}};
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const auto dir = Path("bench") / ("station-" + std::to_string(i + 1));
        SCOPED_TRACE(dir.string());
        EXPECT_NE(ReadFileBytes(dir / "log.txt").find("$GPGGA"), std::string::npos);
        const auto records = TrialCsv::ReadFile((dir / "ttff.csv").string());
        ASSERT_EQ(records.size(), 2u);
        for (const auto& record : records) {
            EXPECT_EQ(record.model, stations[i].first);
            EXPECT_EQ(record.port, stations[i].second);
            EXPECT_TRUE(record.passed);
        }
    }

    // One report: both stations' trials, a row of statistics per module and
    // overall, and what each station was.
    const nlohmann::json report = Report();
    ASSERT_EQ(report["trials"].size(), 4u);
    const auto& perStation = report["statistics"]["per_station"];
    ASSERT_EQ(perStation.size(), 2u);
    for (std::size_t i = 0; i < stations.size(); ++i) {
        EXPECT_EQ(perStation[i]["label"], stations[i].first + " " + stations[i].second);
        EXPECT_EQ(perStation[i]["passes"], 2);
        const auto& station = report["stations"][i];
        EXPECT_EQ(station["name"], "station-" + std::to_string(i + 1));
        EXPECT_EQ(station["model"], stations[i].first);
        EXPECT_EQ(station["exit_status"], 0);
        EXPECT_EQ(station["trials"], 2);
        EXPECT_EQ(station["simulator"]["version"], VANTREL_VERSION);
    }
    EXPECT_EQ(report["statistics"]["overall"]["trials"], 4);
    EXPECT_EQ(report["simulator"]["version"], VANTREL_VERSION);
}

TEST_F(CliStationsTest, OneJobTestsTheStationsOneAfterTheOther)
{
    StartModules(false);
    const CliResult result = Ttff({"--jobs", "1"});
    const std::string printed = ::testing::PrintToString(result.lines);
    EXPECT_EQ(result.status, 0) << printed;
    // The second station starts once the first has ended: none of its lines
    // comes before the first's last.
    const std::size_t firstEnds = LastIndexOf(result.lines, "[station-1] ");
    const std::size_t secondStarts = FirstIndexOf(result.lines, "[station-2] ");
    ASSERT_LT(firstEnds, result.lines.size()) << printed;
    ASSERT_LT(secondStarts, result.lines.size()) << printed;
    EXPECT_LT(firstEnds, secondStarts) << printed;
    EXPECT_EQ(Report()["trials"].size(), 4u);
}

TEST_F(CliStationsTest, AStationThatNeverComesUpFailsTheTest)
{
    StartModules(true);
    // The verdict over the trials that ran passes (2 of 2 within 30 s: the
    // lower bound 0.224 reaches 0.2); the silent station still fails it.
    const CliResult result = Ttff({"--pass-ttff", "30", "--pass-rate", "0.2"});
    const std::string printed = ::testing::PrintToString(result.lines);
    EXPECT_EQ(result.status, 1) << printed;
    EXPECT_NE(FirstIndexOf(result.lines, "[station-1] [FAIL:] Connect Module fail!please retry."), result.lines.size())
        << printed;
    EXPECT_NE(FirstIndexOf(result.lines, "verdict: PASS"), result.lines.size()) << printed;

    const nlohmann::json report = Report();
    EXPECT_EQ(report["stations"][0]["trials"], 0);
    // The silent module's record ends in an error.
    EXPECT_EQ(report["stations"][0]["exit_status"], 3);
    EXPECT_EQ(report["stations"][1]["trials"], 2);
    EXPECT_EQ(report["trials"].size(), 2u);
}

TEST_F(CliStationsTest, WrongUsageEndsWithStatusTwo)
{
    struct Row {
        const char* name;
        const char* file;
        std::vector<std::string> more;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"a station option beside the file", "RX20 gps=ttyS0\n", {"--gps", "ttyS1"}, "not from options"},
        {"a mistake in the file", "RX20 gps=ttyS0\nRX99 gps=ttyS1\n", {}, "line 2: unknown model RX99"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(Path("stations.txt"), row.file);
        std::vector<std::string> args = {"ttff", "--stations", Path("stations.txt").string(), "--workdir",
                                         Path("bench").string()};
        args.insert(args.end(), row.more.begin(), row.more.end());
        CliProcess cli(args, Path("out.txt"), Path("err.txt"));
        EXPECT_EQ(cli.Wait(30s), 2);
        EXPECT_NE(ReadFileBytes(Path("err.txt")).find(row.message), std::string::npos) << ReadFileBytes(Path("err.txt"));
        EXPECT_FALSE(std::filesystem::exists(Path("bench") / "station-1"));
    }
}

} // namespace
} // namespace vantrel::e2e
