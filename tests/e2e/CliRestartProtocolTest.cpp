// vantrel-cli ttff restarting a module of another make by its maker's
// protocol, run as a program against the simulated module of that maker:
// each protocol's cold and hot trials pass, timed on the wire, with the
// module's identity in the records; a module of another maker ignores the
// restart and every trial times out; a refused restart fails with its code.
#include "CliProcess.h"
#include "StationFixture.h"

#include "stats/TrialCsv.h"

#include <filesystem>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace vantrel::e2e {
namespace {

bool Has(const CliResult& result, const std::string& start)
{
    for (const auto& line : result.lines) {
        if (line.rfind(start, 0) == 0)
            return true;
    }
    return false;
}

class CliRestartProtocolTest : public StationFixture {
protected:
    // The simulated module of a maker, on the GPS port alone (Other's Main
    // port is a second pty the module does not read).
    Ports StartModule(const std::string& protocol, std::vector<std::string> more = {})
    {
        // A hot start of a few seconds would be over, at 20 times the pace, before
        // the station's 100 ms tick saw the fix go: it lasts a second here.
        std::vector<std::string> args = {"--model", "Other", "--protocol", protocol, "--time-scale", "20", "--seed", "7",
                                         "--ttff-hot", "20"};
        args.insert(args.end(), more.begin(), more.end());
        return StartSim(args);
    }

    CliResult Ttff(const Ports& ports, std::vector<std::string> restart, const std::string& start, int trials,
                   int limit)
    {
        std::vector<std::string> args = {"ttff", "--workdir", WorkDir().Path().string(), "--model", "Other",
                                         "--gps", ports.at("gps"), "--main", ports.at("main"), "--start", start,
                                         "--trials", std::to_string(trials), "--limit", std::to_string(limit)};
        args.insert(args.end(), restart.begin(), restart.end());
        fs::remove(WorkDir().Path() / "ttff.csv");
        // A bring-up, an identity query and a few trials of seconds each; a
        // loaded machine may stretch them many times.
        return RunCli(args, WorkDir().Path() / "cli-output.txt", 120s);
    }

    std::vector<TrialRecord> Records() const { return TrialCsv::ReadFile((WorkDir().Path() / "ttff.csv").string()); }
};

TEST_F(CliRestartProtocolTest, EachMakersModulePassesColdAndHotTrialsWithItsIdentity)
{
    const struct {
        const char* simulated;
        std::vector<std::string> restart;
        const char* firmware;
        const char* moduleId;
    } rows[] = {
        {"pmtk", {"--restart", "pmtk"}, "AXN_5.1.7_3333_19020118", ""},
        {"pair", {"--restart", "pair"}, "SIMPAIR01A01S", ""},
        {"ubx", {"--restart", "ubx"}, "SPG 3.01", "0000000007"},
        {"teseo", {"--restart", "teseo"}, "BINIMG_4.6.15.1_CP_LIV3FL_RTM", ""},
        // The operator's own texts for a module the table does not list.
        {"pmtk", {"--restart-text", "cold=$PMTK103", "--restart-text", "hot=hex:24 50 4D 54 4B 31 30 31 2A 33 32 0D 0A",
                  "--restart-text", "warm=$PMTK102*31"}, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.restart));
        const Ports ports = StartModule(row.simulated);
        for (const char* start : {"cold", "hot"}) {
            SCOPED_TRACE(start);
            const CliResult result = Ttff(ports, row.restart, start, 2, 30);
            EXPECT_EQ(result.status, 0) << ::testing::PrintToString(result.lines);
            EXPECT_TRUE(Has(result, "[PASS:] [2 T]TTFF  ")) << ::testing::PrintToString(result.lines);
            const std::vector<TrialRecord> records = Records();
            ASSERT_EQ(records.size(), 2u);
            for (const TrialRecord& record : records) {
                EXPECT_TRUE(record.passed);
                EXPECT_TRUE(record.wireTtffMs) << "every trial is timed on the wire";
                EXPECT_EQ(record.firmware, row.firmware);
                EXPECT_EQ(record.moduleId, row.moduleId);
            }
            EXPECT_EQ(Has(result, std::string("[INFO:] Module: ") + row.firmware), *row.firmware != '\0');
        }
        EndCase();
    }
}

TEST_F(CliRestartProtocolTest, AnotherMakersRestartIsIgnoredAndEachTrialTimesOut)
{
    const struct {
        const char* station;
        const char* simulated;
        const char* note; // a line the station adds; empty: none
    } rows[] = {
        {"pmtk", "teseo", ""},
        {"ubx", "sirf", ""},
        {"pair", "pmtk", "[INFO:] The module did not acknowledge the restart."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.station) + " against " + row.simulated);
        const Ports ports = StartModule(row.simulated);
        // The module keeps its fix: each trial ends at its limit.
        const CliResult result = Ttff(ports, {"--restart", row.station}, "cold", 1, 2);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(Has(result, "[FAIL:] [1 T]Cold Start TTFF test timeout!")) << ::testing::PrintToString(result.lines);
        if (*row.note != '\0') {
            EXPECT_TRUE(Has(result, row.note)) << ::testing::PrintToString(result.lines);
        }
        EXPECT_FALSE(Has(result, "[PASS:]"));
        EndCase();
    }
}

TEST_F(CliRestartProtocolTest, ARefusedRestartFailsWithItsResult)
{
    const Ports ports = StartModule("pair", {"--pair-result", "3"});
    const CliResult result = Ttff(ports, {"--restart", "pair"}, "cold", 1, 2);
    // The module's record ends in an error: status 3.
    EXPECT_EQ(result.status, 3);
    EXPECT_TRUE(Has(result, "[FAIL:] Module Restart fail!Please check.")) << ::testing::PrintToString(result.lines);
    EXPECT_TRUE(Has(result, "[INFO:] The module refused the restart: PAIR001 result 3."));
    EXPECT_TRUE(Has(result, "[FAIL:] Module: ERROR, the module refused the restart"))
        << ::testing::PrintToString(result.lines);
}

} // namespace
} // namespace vantrel::e2e
