// vantrel-cli ttff against the simulated module with its clock 20 times
// faster: the window's trial records reach ttff.csv and the report.
#include "support/CliRun.h"
#include "platform/TemporaryDirectory.h"
#include "sim/SimProcess.h"
#include "stats/TrialCsv.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using vantrel::simtest::SimProcess;
using vantrel::Process;
using vantrel::ProgramRun;
using vantrel::RunCli;
using vantrel::TemporaryDirectory;
using vantrel::TrialCsv;
using vantrel::TrialRecord;

TEST(TtffReportEndToEnd, TwoSimulatedTrialsReachTtffCsvAndTheJsonReport)
{
    TemporaryDirectory dir{"vantrel-simtest"};
    SimProcess sim(SimProcess::Executable(),
                   {"--model", "RX10", "--time-scale", "20", "--seed", "7", "--lat", "48.1173", "--lon", "11.5167",
                    "--json"},
                   (dir / "devicemap").string(), dir.Path());
    const auto ports = sim.ReadPorts();
    ASSERT_TRUE(ports.count("gps") && ports.count("main")) << sim.Stderr();

    // Cold starts take 30-40 module seconds, 1.5-2 s here; the limit of 30 s
    // leaves a loaded machine plenty of room.
    Process::Options options;
    options.environment["VANTREL_DEVICEMAP"] = (dir / "devicemap").string();
    const ProgramRun run = RunCli({"ttff", "--workdir", (dir / "station").string(), "--model", "RX10", "--gps",
                                   ports.at("gps"), "--main", ports.at("main"), "--start", "cold", "--limit", "30",
                                   "--trials", "2", "--report", (dir / "r.json").string(), "--reference",
                                   "48.1173,11.5167,545.4", "--pass-ttff", "30", "--pass-rate", "0.2"},
                                  options);
    // 2 of 2 within 30 s: the 95 % lower bound 0.224 reaches 0.2.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("statistics: Cold Start: trials 2, passes 2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("verdict: PASS: 2 of 2"), std::string::npos) << run.output;

    const auto records = TrialCsv::ReadFile(dir / "station/ttff.csv");
    ASSERT_EQ(records.size(), 2u);
    for (const TrialRecord& record : records) {
        SCOPED_TRACE(record.trial);
        EXPECT_TRUE(record.passed);
        EXPECT_EQ(record.startType, "Cold Start");
        EXPECT_EQ(record.model, "RX10");
        EXPECT_EQ(record.port, ports.at("gps"));
        // The signal of the fix's own epoch, even when the tick that books the
        // pass comes while the worker is still inside that epoch.
        EXPECT_GT(record.usedSatellites, 0);
        EXPECT_GT(record.averageCn0.value_or(0), 20);
        ASSERT_TRUE(record.firstFix);
        EXPECT_NEAR(record.firstFix->latitude, 48.1173, 0.001);
        EXPECT_NEAR(record.firstFix->longitude, 11.5167, 0.001);
        // The ticks counted kept up with the clock, within a loaded machine's slack.
        ASSERT_TRUE(record.ticksBehindS);
        EXPECT_LT(*record.ticksBehindS, 1.0);
    }
    EXPECT_EQ(records[0].trial, 1);
    EXPECT_EQ(records[1].trial, 2);

    std::ifstream in(dir / "r.json");
    const auto json = nlohmann::json::parse(in);
    ASSERT_EQ(json["trials"].size(), 2u);
    EXPECT_LT(json["trials"][0]["error_2d_m"].get<double>(), 100);
    EXPECT_EQ(json["trials"][1]["ticks_behind_s"].get<double>(), *records[1].ticksBehindS);
    EXPECT_EQ(json["settings"]["trials"], 2);
    EXPECT_EQ(json["verdict"]["result"], "PASS");
    // The module is the simulator, known by its entry in the device map.
    EXPECT_EQ(json["station"]["version"], VANTREL_VERSION);
    EXPECT_EQ(json["simulator"], nlohmann::json({{"version", VANTREL_VERSION}}));
}

// A power cut left the last row of ttff.csv half-written: the next trial's
// row gets a line of its own, and report skips the cut row, names it and
// says so in its exit status.
TEST(TtffReportEndToEnd, ATrialAfterACutRowKeepsItsOwnLineAndReportSkipsTheCutOne)
{
    TemporaryDirectory dir{"vantrel-simtest"};
    std::filesystem::create_directories(dir / "station");
    TrialRecord earlier;
    earlier.trial = 1;
    earlier.startType = "Cold Start";
    earlier.model = "RX10";
    earlier.passed = true;
    earlier.ttff = 31.5;
    earlier.averageCn0 = 41.2;
    earlier.moduleId = "cut, in its quotes";
    const std::string whole = TrialCsv::Row(earlier);
    for (const std::size_t keep : {whole.find("41.2") + 2, whole.rfind("in its")}) {
        SCOPED_TRACE(keep);
        std::filesystem::remove(dir / "station/ttff.csv");
        {
            std::ofstream csv(dir / "station/ttff.csv", std::ios::binary);
            csv << TrialCsv::Header() << whole << whole.substr(0, keep);
        }
        SimProcess sim(SimProcess::Executable(), {"--model", "RX10", "--time-scale", "20", "--seed", "7", "--json"},
                       (dir / "devicemap").string(), dir.Path());
        const auto ports = sim.ReadPorts();
        ASSERT_TRUE(ports.count("gps") && ports.count("main")) << sim.Stderr();
        const ProgramRun run = RunCli({"ttff", "--workdir", (dir / "station").string(), "--model", "RX10", "--gps",
                                       ports.at("gps"), "--main", ports.at("main"), "--start", "cold", "--limit",
                                       "30", "--trials", "1"});
        ASSERT_EQ(run.status, 0) << run.output;

        const std::string input = (dir / "station/ttff.csv").string();
        const ProgramRun report = RunCli({"report", input, "--out", (dir / "r.json").string()});
        EXPECT_EQ(report.status, 4) << report.output;
        EXPECT_NE(report.output.find(input + " line 3: damaged row skipped"), std::string::npos) << report.output;
        EXPECT_NE(report.output.find("statistics: Cold Start: trials 2, passes 2"), std::string::npos)
            << report.output;
        std::ifstream in(dir / "r.json");
        const auto json = nlohmann::json::parse(in);
        ASSERT_EQ(json["trials"].size(), 2u);
        EXPECT_EQ(json["trials"][0]["ttff_s"], 31.5);
        EXPECT_EQ(json["trials"][1]["port"], ports.at("gps"));
    }
}

} // namespace
