// vantrel-cli ttff, run as a program against the simulated module: every
// model passes; a silent module and one without fix fail with their lines.
#include "CliProcess.h"
#include "StationFixture.h"

#include "stats/TrialCsv.h"

using namespace std::chrono_literals;

namespace vantrel::e2e {
namespace {

// The status lines of the output, without the info line's changes.
// The status-pane lines: without the info-line changes and the summary
// lines (statistics, verdict) printed after the test.
std::vector<std::string> StatusOf(const CliResult& result)
{
    std::vector<std::string> lines;
    for (const auto& line : result.lines) {
        const bool other = line.rfind("info: ", 0) == 0 || line.rfind("statistics: ", 0) == 0 ||
                           line.rfind("verdict: ", 0) == 0;
        if (!other)
            lines.push_back(line);
    }
    return lines;
}

class CliTtffTest : public StationFixture {
protected:
    std::vector<std::string> PortOptions(const char* model, const Ports& ports)
    {
        std::vector<std::string> options = {"--workdir", WorkDir().Path().string(), "--model", model};
        if (std::string(model) == "RX30") {
            options.insert(options.end(), {"--gps", ports.at("pair0.b"), "--pair", ports.at("pair0.a"), "--main",
                                           ports.at("pair1.a"), "--rf-type", "0"});
            return options;
        }
        options.insert(options.end(), {"--gps", ports.at("gps")});
        if (ports.count("main"))
            options.insert(options.end(), {"--main", ports.at("main")});
        return options;
    }

    CliResult Ttff(std::vector<std::string> options, const std::vector<std::string>& test)
    {
        options.insert(options.begin(), "ttff");
        options.insert(options.end(), test.begin(), test.end());
        // A bring-up of a few seconds and a trial of two at most; a loaded
        // machine may stretch both many times.
        return RunCli(options, WorkDir().Path() / "cli-output.txt", 90s);
    }
};

TEST_F(CliTtffTest, EveryModelPassesAgainstTheModule)
{
    for (const char* model : {"RX10", "RX20", "RX20MCU", "Other", "RX30"}) {
        SCOPED_TRACE(model);
        Ports ports;
        if (std::string(model) == "RX30") {
            WriteRunnerConfig("Bat/gpsconfig50.xml", 20);
            ports = StartPairs(2);
        } else {
            ports = StartSim({"--model", model, "--time-scale", "20", "--seed", "1"});
        }
        const CliResult result = Ttff(PortOptions(model, ports), {"--start", "cold", "--limit", "30", "--trials", "1"});
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(result.lines);
        const auto status = StatusOf(result);
        ASSERT_GE(status.size(), 2u);
        EXPECT_EQ(status.end()[-2].rfind("[PASS:] [1 T]TTFF  ", 0), 0u) << status.end()[-2];
        // Every model's trial, the runner's too, is timed on the wire.
        EXPECT_EQ(status.back().rfind("[INFO:] [1 T]Wire TTFF ", 0), 0u) << status.back();
        EXPECT_EQ(status.back().find("not measured"), std::string::npos) << status.back();
        EndCase();
    }
}

TEST_F(CliTtffTest, AMultiSystemModulePassesWhenEveryTalkerIsRead)
{
    const Ports ports = StartSim({"--model", "RX20", "--talkers", "gn", "--time-scale", "20", "--seed", "1"});
    std::vector<std::string> options = PortOptions("RX20", ports);
    options.insert(options.end(), {"--talkers", "all"});
    const CliResult result = Ttff(options, {"--start", "cold", "--limit", "30", "--trials", "2"});
    EXPECT_EQ(result.status, 0) << ::testing::PrintToString(result.lines);
    const auto status = StatusOf(result);
    ASSERT_GE(status.size(), 2u);
    EXPECT_EQ(status.end()[-2].rfind("[PASS:] [2 T]TTFF  ", 0), 0u) << status.end()[-2];
    // Each trial records its satellites by system at the first fix.
    for (const TrialRecord& record : TrialCsv::ReadFile((WorkDir().Path() / "ttff.csv").string())) {
        std::string systems;
        for (const SystemCount& count : record.systems) {
            systems += count.system;
            EXPECT_GT(count.used, 0) << count.system;
        }
        EXPECT_EQ(systems, "EGR");
        // Every talker's fix ends the trial on the wire too.
        EXPECT_TRUE(record.wireTtffMs);
    }
}

TEST_F(CliTtffTest, ASilentModuleAndOneWithoutFixFailWithTheirLines)
{
    struct Row {
        const char* name;
        const char* fault;
        std::vector<std::string> status; // the status lines printed, in order
    };
    const std::vector<Row> rows = {
        {"silent", "--silent",
         {"[INFO:] Please Open module power,connecting...", "[INFO:] 'AT' command Test com port!",
          "[FAIL:] Connect Module fail!please retry."}},
        {"no fix", "--no-fix",
         {"[INFO:] Please Open module power,connecting...", "[INFO:] 'AT' command Test com port!",
          "[INFO:] AT+CGPSPWR=1 Power on!", "[INFO:] AT+CGPSRST=0 Module reset!",
          "[INFO:] Waitting for GPS NMEA output...", "[INFO:] GPS NMEA output pass!",
          "[FAIL:] [1 T]Cold Start TTFF test timeout!"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Ports ports = StartSim({"--model", "RX10", row.fault, "--time-scale", "20", "--seed", "1"});
        const CliResult result = Ttff(PortOptions("RX10", ports), {"--start", "cold", "--limit", "1", "--trials", "1"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(StatusOf(result), row.status) << ::testing::PrintToString(result.lines);
        EndCase();
    }
}

} // namespace
} // namespace vantrel::e2e
