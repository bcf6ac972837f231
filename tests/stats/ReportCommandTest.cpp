// vantrel-cli report on a ttff.csv as the window writes it.
#include "support/CliRun.h"
#include "platform/TemporaryDirectory.h"
#include "sim/SimProcess.h"
#include "stats/TrialCsv.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

using vantrel::ProgramRun;
using vantrel::RunCli;
using vantrel::TemporaryDirectory;
using vantrel::TrialCsv;

namespace {


const std::string kFixture = STATS_FIXTURE_DIR "/ttff.csv";

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReportCommand, CsvToJsonHoldsEveryTrialAndTheVerdict)
{
    TemporaryDirectory dir{"vantrel-simtest"};
    const ProgramRun run = RunCli({"report", kFixture, "--out", (dir / "r.json").string(), "--reference",
                                   "48.1173,11.5167,545.4", "--pass-ttff", "45", "--pass-rate", "0.5"});
    // 4 of 6 within 45 s: the 95 % lower bound 0.28 is short of 0.5.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("statistics: Cold Start: trials 5, passes 4, timeouts 1"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("verdict: FAIL: 4 of 6 trials fixed within 45 s"), std::string::npos) << run.output;

    const auto json = nlohmann::json::parse(Slurp(dir / "r.json"));
    EXPECT_EQ(json["trials"].size(), 6u);
    EXPECT_EQ(json["verdict"]["result"], "FAIL");
    EXPECT_EQ(json["statistics"]["per_start_type"].size(), 2u);
    EXPECT_FALSE(json["statistics"]["overall"]["cep95_m"].is_null());
    EXPECT_FALSE(json["station"]["version"].get<std::string>().empty());
}

TEST(ReportCommand, ReportsRoundTripThroughReport)
{
    TemporaryDirectory dir{"vantrel-simtest"};
    ASSERT_EQ(RunCli({"report", kFixture, "--out", (dir / "a.json").string(), "--reference", "48.1173,11.5167",
                      "--pass-ttff", "50", "--pass-rate", "0.2"})
                  .status,
              0);
    // The .json keeps its reference and criteria; its trials come out as the CSV went in.
    const ProgramRun again = RunCli({"report", (dir / "a.json").string(), "--out", (dir / "b.json").string()});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("verdict: PASS"), std::string::npos) << again.output;
    EXPECT_EQ(nlohmann::json::parse(Slurp(dir / "a.json")), nlohmann::json::parse(Slurp(dir / "b.json")));

    ASSERT_EQ(RunCli({"report", (dir / "b.json").string(), "--out", (dir / "c.csv").string()}).status, 0);
    EXPECT_EQ(TrialCsv::ReadFile(dir / "c.csv"), TrialCsv::ReadFile(kFixture));
}

// Files written before the counts by system (12 columns) and before the wire
// timing (14), each with a row of the wire timing's 19 fields appended.
TEST(ReportCommand, OlderTtffCsvFilesStillLoad)
{
    for (const char* name : {"ttff-12-appended.csv", "ttff-14-appended.csv"}) {
        SCOPED_TRACE(name);
        TemporaryDirectory dir{"vantrel-simtest"};
        const std::string input = std::string(STATS_FIXTURE_DIR "/") + name;
        const ProgramRun run = RunCli({"report", input, "--out", (dir / "r.json").string()});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("statistics: Cold Start: trials 3, passes 2, timeouts 1"), std::string::npos)
            << run.output;
        const auto json = nlohmann::json::parse(Slurp(dir / "r.json"));
        ASSERT_EQ(json["trials"].size(), 3u);
        EXPECT_EQ(json["trials"][2]["result"], "pass");
        EXPECT_TRUE(json["trials"][2]["wire_ttff_ms"].is_null());
        EXPECT_TRUE(json["trials"][2]["epochs"].is_null());

        // Their passes were never timed on the wire.
        const ProgramRun wire = RunCli({"report", input, "--out", (dir / "w.json").string(), "--figure", "wire"});
        EXPECT_EQ(wire.status, 1) << wire.output;
        EXPECT_NE(wire.output.find("report: trial 1 (Cold Start, "), std::string::npos) << wire.output;
        EXPECT_NE(wire.output.find("has no TTFF timed on the wire: choose --figure ticks"), std::string::npos)
            << wire.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "w.json"));
    }
}

// Booked at 31, 33, 46 and 47 s on the ticks, timed within 45 s on the wire.
TEST(ReportCommand, TheFigureChoosesStatisticsAndVerdict)
{
    TemporaryDirectory dir{"vantrel-simtest"};
    const std::string input = STATS_FIXTURE_DIR "/ttff-wire.csv";
    const std::vector<std::string> verdict = {"--pass-ttff", "45", "--pass-rate", "0.3"};
    const auto report = [&](std::vector<std::string> words) {
        words.insert(words.begin(), {"report", input});
        words.insert(words.end(), verdict.begin(), verdict.end());
        return RunCli(words);
    };
    const ProgramRun ticks = report({"--out", (dir / "t.json").string()});
    EXPECT_EQ(ticks.status, 1) << ticks.output;
    EXPECT_NE(ticks.output.find("statistics: Cold Start: trials 5, passes 4, timeouts 1, success 80.0%, TTFF min 31.0 s"),
              std::string::npos)
        << ticks.output;
    EXPECT_NE(ticks.output.find("verdict: FAIL: 2 of 5"), std::string::npos) << ticks.output;

    const ProgramRun wire = report({"--out", (dir / "w.json").string(), "--figure", "wire"});
    EXPECT_EQ(wire.status, 0) << wire.output;
    EXPECT_NE(wire.output.find("statistics (wire): Cold Start: trials 5, passes 4, timeouts 1, success 80.0%, TTFF "
                               "min 30.5 s, median 38.7 s"),
              std::string::npos)
        << wire.output;
    EXPECT_NE(wire.output.find("verdict (wire): PASS: 4 of 5"), std::string::npos) << wire.output;
    const auto json = nlohmann::json::parse(Slurp(dir / "w.json"));
    EXPECT_EQ(json["figure"], "wire");
    EXPECT_EQ(json["trials"][0]["ttff_s"], 31.0);
    EXPECT_EQ(json["trials"][0]["wire_ttff_ms"], 30512.3);

    // A .json report keeps its figure unless --figure is given again.
    const ProgramRun again = RunCli({"report", (dir / "w.json").string(), "--out", (dir / "again.csv").string()});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("verdict (wire): PASS"), std::string::npos) << again.output;
    EXPECT_EQ(TrialCsv::ReadFile(dir / "again.csv"), TrialCsv::ReadFile(input));
    const ProgramRun back =
        RunCli({"report", (dir / "w.json").string(), "--out", (dir / "back.json").string(), "--figure", "ticks"});
    EXPECT_EQ(back.status, 1) << back.output;
    EXPECT_NE(back.output.find("verdict: FAIL: 2 of 5"), std::string::npos) << back.output;
}

TEST(ReportCommand, SvgShowsTrialsAndLimit)
{
    TemporaryDirectory dir{"vantrel-simtest"};
    ASSERT_EQ(RunCli({"report", kFixture, "--out", (dir / "r.svg").string(), "--pass-ttff", "45"}).status, 1);
    const std::string svg = Slurp(dir / "r.svg");
    EXPECT_NE(svg.find("<svg xmlns="), std::string::npos);
    EXPECT_NE(svg.find("class=\"limit\""), std::string::npos);
    EXPECT_NE(svg.find("class=\"trial timeout\""), std::string::npos);
}

TEST(ReportCommand, RefusesWhatItCannotUse)
{
    TemporaryDirectory dir{"vantrel-simtest"};
    std::ofstream(dir / "bad.csv") << "trial,result,ttff_s\n1,pass,x\n";
    std::filesystem::copy_file(kFixture, (dir / "good.csv").string());
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    } rows[] = {
        // The message names the file that was read, whatever it is called.
        {"unreadable row", {"report", (dir / "bad.csv").string(), "--out", (dir / "r.json").string()}, "bad.csv line 2"},
        {"the report over its input",
         {"report", (dir / "good.csv").string(), "--out", (dir / "good.csv").string()},
         "--out names the input file"},
        {"unknown report form", {"report", kFixture, "--out", (dir / "r.txt").string()}, ".csv, .json or .svg"},
        {"bad reference", {"report", kFixture, "--out", (dir / "r.json").string(), "--reference", "48.1"}, "LAT,LON"},
        {"unknown figure", {"report", kFixture, "--out", (dir / "r.json").string(), "--figure", "chip"},
         "ticks or wire"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramRun run = RunCli(row.arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(row.message), std::string::npos) << run.output;
    }
    EXPECT_EQ(Slurp(dir / "good.csv"), Slurp(kFixture)) << "the input is kept";
}

} // namespace
