// The record of each module tested, end to end: vantrel-cli ttff against
// the simulated module, judged by a test plan, its outcome in the exit
// status and the last status line, and its rows in results.db, as
// `results` reads them back.
#include "CliProcess.h"
#include "StationFixture.h"

#include "records/ResultsDatabase.h"

#include "tests/support/FileContents.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace vantrel::e2e {
namespace {

// A cold start at 20 times the module's pace: 10 module seconds are half a
// second on the wire, 200 are ten. The plan's limit lies between.
const char* const kPlan = "[Plan]\n"
                          "Name=Line 3\n"
                          "Version=7\n"
                          "[Limit.ColdP95]\n"
                          "Measurement=ttff.p95\n"
                          "Operator=<=\n"
                          "High=5\n"
                          "Unit=s\n";

// Each test here works in one directory: SetUp puts the plan there, TtffArgs names it as the
// station's working directory, and the station leaves ttff.csv and results.db in it. A test starts
// a simulator, runs the program through CliProcess, and once the program has ended reads the
// record back, with StoredOf straight from the file or with Results through the program itself.
class CliRecordTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        // The temporary stream closes at the end of the statement, so the plan is complete on disk
        // before a station can read it.
        std::ofstream(WorkDir().Path() / "TestPlan.ini") << kPlan;
    }

    // The limit of 30 for a trial is well above the plan's 5, so a slow trial can pass by itself
    // and the plan still fail the module. An empty serial is passed on as an empty argument, not
    // left out.
    std::vector<std::string> TtffArgs(const Ports& ports, const std::string& serial, int trials)
    {
        return {"ttff", "--workdir", WorkDir().Path().string(), "--model", "RX10", "--gps", ports.at("gps"), "--main",
                ports.at("main"), "--start", "cold", "--limit", "30", "--trials", std::to_string(trials), "--serial",
                serial};
    }

    // The run of that serial number as results.db keeps it.
    StoredRun StoredOf(const std::string& serial)
    {
        // The ASSERT macros need a function returning void, so each step here is an EXPECT
        // followed by its own return: a failure gives the caller an empty run to compare instead
        // of a null value to read.
        auto database = ResultsDatabase::Open((WorkDir().Path() / "results.db").string());
        EXPECT_TRUE(database) << database.error;
        if (!database)
            return {};
        RunFilter filter;
        filter.serial = serial;
        auto runs = (*database.value)->Runs(filter);
        // Exactly one run may carry the serial. With two the check fails, yet the first is still
        // returned, so the caller's own checks are reported as well.
        EXPECT_TRUE(runs && runs.value->size() == 1u) << runs.error;
        if (!runs || runs.value->empty())
            return {};
        // The list serves only to find the run's id; the run is then read by that id, since the
        // callers look at its trials.
        auto whole = (*database.value)->Run(runs.value->front().run.runId);
        EXPECT_TRUE(whole) << whole.error;
        return whole ? *whole.value : StoredRun{};
    }

    // The output goes to a file of its own, apart from the cli-output.txt of the ttff run under
    // test.
    CliResult Results(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {"results"};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), {"--db", (WorkDir().Path() / "results.db").string()});
        return RunCli(all, WorkDir().Path() / "results-output.txt", 60s);
    }

    // Reads the whole output again every 50 ms until a line begins with `start`. It does not
    // notice that the program has ended, so a station that stops early costs the full bound before
    // false comes back.
    static bool WaitForLine(const CliProcess& cli, const std::string& start, std::chrono::seconds bound)
    {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < until) {
            for (const std::string& line : cli.Lines()) {
                if (line.rfind(start, 0) == 0)
                    return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

// Trials print lines with the same two tags, so only the last one can be the module's verdict.
// Untagged lines after it are passed over, and the result is empty when no line has a tag.
std::string LastStatus(const CliResult& result)
{
    std::string last;
    for (const std::string& line : result.lines) {
        if (line.rfind("[PASS:]", 0) == 0 || line.rfind("[FAIL:]", 0) == 0)
            last = line;
    }
    return last;
}

TEST_F(CliRecordTest, EachModuleEndsWithItsOutcomeInTheStatusTheLastLineAndTheDatabase)
{
    struct Row {
        const char* serial;
        // Added to the simulator options all rows share.
        std::vector<std::string> sim;
        bool stopAfterFirstTrialStarts; // SIGTERM while trial 1 runs
        int exitStatus;
        RunOutcome outcome;
        const char* lastLine; // the status line's start
        // Trials kept in the database, not trials asked for: each row asks for two.
        int trials;
    };
    // At 20 times the pace, 10 module seconds take 0.5 s, within the plan's 5, and the status is
    // 0. 200 take 10 s: under the trial limit of 30, so both trials are kept, but over the plan's
    // 5, so the module fails with 1.
    const std::vector<Row> rows = {
        {"SN-PASS", {"--ttff-cold", "10"}, false, 0, RunOutcome::Pass, "[PASS:] Module SN-PASS: PASS", 2},
        {"SN-SLOW", {"--ttff-cold", "200"}, false, 1, RunOutcome::Fail, "[FAIL:] Module SN-SLOW: FAIL, TTFF p95 ", 2},
        {"SN-DEAD", {"--silent"}, false, 3, RunOutcome::Error,
         "[FAIL:] Module SN-DEAD: ERROR, Connect Module fail!please retry.", 0},
        {"SN-STOP", {"--ttff-cold", "200"}, true, 128 + SIGTERM, RunOutcome::Aborted,
         "[FAIL:] Module SN-STOP: ABORTED, SIGTERM", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.serial);
        std::vector<std::string> sim = {"--model", "RX10", "--time-scale", "20", "--seed", "1"};
        sim.insert(sim.end(), row.sim.begin(), row.sim.end());
        const Ports ports = StartSim(sim);
        CliProcess cli(TtffArgs(ports, row.serial, 2), WorkDir().Path() / "cli-output.txt");
        // Signalled earlier, the station would still be in its bring-up. The ten seconds this
        // row's trial lasts leave time to stop it before it finishes, which is why no trial is
        // expected in the record.
        if (row.stopAfterFirstTrialStarts) {
            // The bring-up takes seconds; a loaded machine may stretch it many times.
            ASSERT_TRUE(WaitForLine(cli, "info: [INFO:] [Testing TTFF: ", 90s));
            cli.Signal(SIGTERM);
        }
        // Braces evaluate their items from left to right, so the output is read only after the
        // program has ended.
        CliResult result{cli.Wait(120s), cli.Lines()};
        EXPECT_EQ(result.status, row.exitStatus) << ::testing::PrintToString(result.lines);
        EXPECT_EQ(LastStatus(result).rfind(row.lastLine, 0), 0u) << LastStatus(result);

        const StoredRun stored = StoredOf(row.serial);
        EXPECT_EQ(stored.run.outcome, row.outcome);
        EXPECT_EQ(static_cast<int>(stored.run.trials.size()), row.trials);
        EXPECT_EQ(stored.run.planName, "Line 3");
        EXPECT_EQ(stored.run.model, "RX10");
        EXPECT_FALSE(stored.run.endedAt.empty());
        EndCase();
    }
    // Newest first, each module once.
    const CliResult list = Results({"list"});
    ASSERT_EQ(list.status, 0);
    ASSERT_EQ(list.lines.size(), 5u) << ::testing::PrintToString(list.lines);
    EXPECT_NE(list.lines[1].find("SN-STOP"), std::string::npos);
    EXPECT_NE(list.lines[4].find("SN-PASS"), std::string::npos);
}

// SIGKILL cannot be caught, so the program gets no chance to close its run: whatever is found
// afterwards was already written while the trials ran.
TEST_F(CliRecordTest, AStationKilledDuringTheThirdTrialLeavesTwoTrialsAndAnUnfinishedRun)
{
    // Three seconds a trial on the wire.
    const Ports ports = StartSim({"--model", "RX10", "--time-scale", "20", "--seed", "1", "--ttff-cold", "60"});
    CliProcess cli(TtffArgs(ports, "SN-KILL", 5), WorkDir().Path() / "cli-output.txt");
    ASSERT_TRUE(WaitForLine(cli, "[PASS:] [2 T]", 120s)) << ::testing::PrintToString(cli.Lines());
    // Trial 3 is under way once the restart is sent again: its second time,
    // after trial 2 was kept.
    const auto restartedTwice = [&] {
        const auto lines = cli.Lines();
        // Compares whole lines, so the text must match exactly, prefix included.
        return std::count(lines.begin(), lines.end(), "info: [INFO:] Send Restart command.") >= 2;
    };
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!restartedTwice() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(restartedTwice()) << ::testing::PrintToString(cli.Lines());
    cli.Signal(SIGKILL);
    // The status does not matter here; the wait makes sure the process is gone before its database
    // is opened.
    cli.Wait(30s);

    const StoredRun stored = StoredOf("SN-KILL");
    EXPECT_FALSE(stored.run.outcome.has_value());
    ASSERT_EQ(stored.run.trials.size(), 2u);
    EXPECT_EQ(stored.run.trials[0].trial, 1);
    EXPECT_EQ(stored.run.trials[1].trial, 2);

    // The first eight characters of the id are enough for `show` to find the run.
    const CliResult shown = Results({"show", stored.run.runId.substr(0, 8)});
    EXPECT_EQ(shown.status, 0);
    const std::string text = ::testing::PrintToString(shown.lines);
    EXPECT_NE(text.find("UNFINISHED"), std::string::npos) << text;
}

// Each refusal must end with status 2, say why on the standard error and leave no ttff.csv. One
// simulator serves all the rows, since none of them gets as far as a test.
TEST_F(CliRecordTest, APlanOrASerialRefusedStartsNoTest)
{
    struct Row {
        const char* name;
        const char* plan;
        // Null stands for a serial of 300 characters, built in the loop; an empty string is passed
        // as it is.
        const char* serial;
        const char* message;
    } rows[] = {
        {"unknown measurement", "[Plan]\nName=P\n[Limit.X]\nMeasurement=ttff.p99\nOperator=<=\nHigh=5\n", "SN1",
         "ttff: TestPlan.ini line 4: unknown measurement"},
        {"serial asked", "[Plan]\nName=P\nAskSerial=1\n", "", "ttff: "},
        {"serial too long", "[Plan]\nName=P\n", nullptr, "ttff: The serial number is longer than 256 bytes."},
    };
    const Ports ports = StartSim({"--model", "RX10", "--time-scale", "20", "--seed", "1"});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(WorkDir().Path() / "TestPlan.ini", std::ios::trunc) << row.plan;
        const std::string serial = row.serial ? row.serial : std::string(300, '7');
        const fs::path errors = WorkDir().Path() / "cli-errors.txt";
        CliProcess cli(TtffArgs(ports, serial, 1), WorkDir().Path() / "cli-output.txt", errors);
        EXPECT_EQ(cli.Wait(60s), 2);
        EXPECT_NE(ReadFileBytes(errors).find(row.message), std::string::npos) << ReadFileBytes(errors);
        // The rows share the directory, so a file left by one row would fail the later ones too.
        EXPECT_FALSE(fs::exists(WorkDir().Path() / "ttff.csv"));
    }
}

TEST_F(CliRecordTest, AResultsDatabaseThatCannotBeUsedIsSaidOnceAndTheTestGoesOn)
{
    // A directory where results.db should be: never replaced.
    fs::create_directory(WorkDir().Path() / "results.db");
    const Ports ports = StartSim({"--model", "RX10", "--time-scale", "20", "--seed", "1", "--ttff-cold", "10"});
    const fs::path errors = WorkDir().Path() / "cli-errors.txt";
    CliProcess cli(TtffArgs(ports, "SN-NODB", 2), WorkDir().Path() / "cli-output.txt", errors);
    // A bring-up and two half-second trials; a loaded machine may stretch them.
    EXPECT_EQ(cli.Wait(120s), 0) << ::testing::PrintToString(cli.Lines());
    const std::string said = ReadFileBytes(errors);
    // One newline means one message, although two trials each had a result to store.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("results.db"), std::string::npos) << said;
    const std::string csv = ReadFileBytes(WorkDir().Path() / "ttff.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv; // the header and two trials
    EXPECT_TRUE(fs::is_directory(WorkDir().Path() / "results.db"));
}

// One program runs eight stations at once, each with its own directory and ttff.csv but all
// writing to the results.db in bench. The CSV files are the independent count: 8 stations of 3
// trials must give 24 rows there and 24 in the database.
TEST_F(CliRecordTest, EightStationsSideBySideWriteOneDatabaseAndLoseNoRow)
{
    constexpr int kStations = 8;
    std::string stations;
    for (int i = 0; i < kStations; ++i) {
        const Ports ports = StartSim({"--model", "RX10", "--time-scale", "20", "--seed", std::to_string(i + 1),
                                      "--ttff-cold", "10"});
        // The directories are numbered from 1 and the serials from 0, so SN-0 belongs to
        // station-1.
        stations += "RX10 gps=" + ports.at("gps") + " main=" + ports.at("main") + " serial=SN-" + std::to_string(i) + "\n";
    }
    const fs::path file = WorkDir().Path() / "stations.txt";
    std::ofstream(file) << stations;
    const fs::path bench = WorkDir().Path() / "bench";
    // Eight bring-ups and three half-second trials each, all at once; a
    // loaded machine may stretch them many times.
    const CliResult result = RunCli({"ttff", "--stations", file.string(), "--workdir", bench.string(), "--jobs", "8",
                                     "--start", "cold", "--limit", "30", "--trials", "3"},
                                    WorkDir().Path() / "out.txt", 300s);
    // Eight stations print a lot; only the lines that can explain a bad status are kept for the
    // message.
    std::string failures;
    for (const std::string& line : result.lines) {
        if (line.find("FAIL") != std::string::npos || line.find("ttff:") != std::string::npos)
            failures += line + "\n";
    }
    ASSERT_EQ(result.status, 0) << failures;

    std::size_t csvRows = 0;
    for (int i = 1; i <= kStations; ++i) {
        const std::string csv = ReadFileBytes(bench / ("station-" + std::to_string(i)) / "ttff.csv");
        // Every line but the header is a trial.
        csvRows += static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')) - 1;
    }
    auto database = ResultsDatabase::Open((bench / "results.db").string());
    ASSERT_TRUE(database) << database.error;
    // An empty filter, so a run too many would show up as well as a missing one.
    auto runs = (*database.value)->Runs({});
    ASSERT_TRUE(runs) << runs.error;
    // Lines tagged neither as passed nor as information, shown if the number of runs is wrong.
    std::string told;
    for (const std::string& line : result.lines) {
        if (line.find("[PASS:]") == std::string::npos && line.find("[INFO:]") == std::string::npos)
            told += line + "\n";
    }
    EXPECT_EQ(runs.value->size(), static_cast<std::size_t>(kStations)) << told;
    std::size_t trials = 0;
    for (const StoredRun& run : *runs.value) {
        EXPECT_EQ(run.run.outcome, RunOutcome::Pass) << run.run.serial;
        trials += static_cast<std::size_t>(run.trialCount);
    }
    EXPECT_EQ(csvRows, static_cast<std::size_t>(kStations * 3));
    // The CSV count was checked against 24 just before, so a difference here points to the
    // database.
    EXPECT_EQ(trials, csvRows);
}

} // namespace
} // namespace vantrel::e2e
