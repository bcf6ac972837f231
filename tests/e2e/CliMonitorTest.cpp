// vantrel-cli monitor, run as a program against the simulated module: every
// epoch it prints is the one the simulator wrote (its truth log has each
// epoch's true values), and a signal ends it with its summary.
#include "CliProcess.h"
#include "StationFixture.h"

#include <cstring>
#include <signal.h>
#include <thread>

using namespace std::chrono_literals;

namespace vantrel::e2e {
namespace {

class CliMonitorTest : public StationFixture {
protected:
    // An RX20 streams from the start; four epochs a real second.
    std::string StartModule(const std::string& truth = "")
    {
        std::vector<std::string> args = {"--model", "RX20", "--time-scale", "4", "--seed", "3"};
        if (!truth.empty())
            args.insert(args.end(), {"--truth", truth});
        return StartSim(args).at("gps");
    }

    std::vector<std::string> Monitor(const std::string& gps, const std::string& workdir)
    {
        return {"monitor", "--workdir", (WorkDir().Path() / workdir).string(), "--model", "RX20", "--gps", gps};
    }
};

// The truth log's epochs by the UTC time the window shows (whole seconds).
std::map<std::string, nlohmann::json> TruthBySecond(const std::string& truth)
{
    std::map<std::string, nlohmann::json> epochs;
    for (auto& epoch : StationFixture::TruthEvents(truth, "epoch"))
        epochs[epoch["utc"].get<std::string>().substr(0, 8)] = epoch;
    return epochs;
}

TEST_F(CliMonitorTest, EveryEpochPrintedIsTheOneTheSimulatorWrote)
{
    const std::string truth = (WorkDir().Path() / "truth.jsonl").string();
    const std::string gps = StartModule(truth);
    std::vector<std::string> args = Monitor(gps, "station");
    args.insert(args.end(), {"--json", "--seconds", "3"});
    CliProcess cli(args, WorkDir().Path() / "out.jsonl", WorkDir().Path() / "err.txt");
    // A bring-up of a second, then three; a loaded machine may stretch both.
    ASSERT_EQ(cli.Wait(60s), 0) << ReadFileBytes(WorkDir().Path() / "err.txt");

    // The standard output holds JSON alone; the status lines went elsewhere.
    const auto lines = cli.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(ReadFileBytes(WorkDir().Path() / "err.txt").find("[INFO:] GPS NMEA output pass!"), std::string::npos);
    const auto summary = nlohmann::json::parse(lines.back()).at("summary");

    const auto truthBySecond = TruthBySecond(truth);
    std::size_t fixed = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const auto epoch = nlohmann::json::parse(lines[i]);
        const auto found = truthBySecond.find(epoch.at("utc").get<std::string>());
        ASSERT_NE(found, truthBySecond.end());
        const nlohmann::json& sim = found->second;
        EXPECT_EQ(epoch["fix"], sim["fixed"]);
        EXPECT_EQ(epoch["sats_in_view"], sim["in_view"]);
        EXPECT_EQ(epoch["sats_used"], sim["used"]);
        if (!sim["fixed"].get<bool>()) {
            EXPECT_TRUE(epoch["lat_deg"].is_null());
            continue;
        }
        ++fixed;
        // The sentences give minutes to four decimals and the altitude to
        // one: that rounding is all the difference allowed.
        EXPECT_NEAR(epoch["lat_deg"].get<double>(), sim["lat_deg"].get<double>(), 1e-6);
        EXPECT_NEAR(epoch["lon_deg"].get<double>(), sim["lon_deg"].get<double>(), 1e-6);
        EXPECT_NEAR(epoch["alt_m"].get<double>(), sim["alt_m"].get<double>(), 0.051);
        EXPECT_NEAR(epoch["speed_kmh"].get<double>(), sim["speed_kmh"].get<double>(), 1e-3);
        EXPECT_NEAR(epoch["avg_cn0_dbhz"].get<double>(), sim["avg_cn0_dbhz"].get<double>(), 1e-9);
    }
    // Three seconds of four epochs each, less what a loaded machine loses.
    EXPECT_GE(lines.size() - 1, 3u);
    EXPECT_EQ(summary["epochs"], lines.size() - 1);
    EXPECT_EQ(summary["fixed_epochs"], fixed);
    EXPECT_FALSE(summary["first_fix_s"].is_null());
}

TEST_F(CliMonitorTest, ASignalEndsItWithItsSummary)
{
    const std::string gps = StartModule();
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        CliProcess cli(Monitor(gps, "station-" + std::to_string(signal)),
                       WorkDir().Path() / ("out-" + std::to_string(signal) + ".txt"));
        const auto epochLines = [&cli] {
            std::size_t count = 0;
            for (const auto& line : cli.Lines())
                count += line.size() > 8 && line[2] == ':' && line[5] == ':';
            return count;
        };
        // Generous: the bring-up and two epochs take about 1.5 s unloaded.
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (epochLines() < 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        ASSERT_GE(epochLines(), 2u);
        cli.Signal(signal);
        EXPECT_EQ(cli.Wait(30s), 0);
        const auto lines = cli.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("summary: epochs " + std::to_string(epochLines()) + ", with fix ", 0), 0u)
            << lines.back();
    }
}

} // namespace
} // namespace vantrel::e2e
