// vantrel-cli report on a ttff.csv as the window writes it.
#include "support/CliRun.h"
#include "sim/SimProcess.h"
#include "stats/TrialCsv.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

using vantrel::simtest::TempDir;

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
    TempDir dir;
    const CliRun run = RunCli("report " + kFixture + " --out " + dir / "r.json" +
                              " --reference 48.1173,11.5167,545.4 --pass-ttff 45 --pass-rate 0.5");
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
    TempDir dir;
    ASSERT_EQ(RunCli("report " + kFixture + " --out " + dir / "a.json" + " --reference 48.1173,11.5167 --pass-ttff 50 "
                     "--pass-rate 0.2").status,
              0);
    // The .json keeps its reference and criteria; its trials come out as the CSV went in.
    const CliRun again = RunCli("report " + dir / "a.json" + " --out " + dir / "b.json");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("verdict: PASS"), std::string::npos) << again.output;
    EXPECT_EQ(nlohmann::json::parse(Slurp(dir / "a.json")), nlohmann::json::parse(Slurp(dir / "b.json")));

    ASSERT_EQ(RunCli("report " + dir / "b.json" + " --out " + dir / "c.csv").status, 0);
    EXPECT_EQ(TrialCsv::ReadFile(dir / "c.csv"), TrialCsv::ReadFile(kFixture));
}

TEST(ReportCommand, SvgShowsTrialsAndLimit)
{
    TempDir dir;
    ASSERT_EQ(RunCli("report " + kFixture + " --out " + dir / "r.svg" + " --pass-ttff 45").status, 1);
    const std::string svg = Slurp(dir / "r.svg");
    EXPECT_NE(svg.find("<svg xmlns="), std::string::npos);
    EXPECT_NE(svg.find("class=\"limit\""), std::string::npos);
    EXPECT_NE(svg.find("class=\"trial timeout\""), std::string::npos);
}

TEST(ReportCommand, RefusesWhatItCannotUse)
{
    TempDir dir;
    std::ofstream(dir / "bad.csv") << "trial,result,ttff_s\n1,pass,x\n";
    const struct {
        const char* name;
        std::string arguments;
        const char* message;
    } rows[] = {
        {"unreadable row", "report " + dir / "bad.csv" + " --out " + dir / "r.json", "line 2"},
        {"unknown report form", "report " + kFixture + " --out " + dir / "r.txt", ".csv, .json or .svg"},
        {"bad reference", "report " + kFixture + " --out " + dir / "r.json --reference 48.1", "LAT,LON"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = RunCli(row.arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(row.message), std::string::npos) << run.output;
    }
}

} // namespace
