// vantrel-cli's stations sending their runs to a real PostgreSQL started by
// the test: three stations side by side, each its own login, working
// directory and results.db, 100 runs in all; `results sync` after them and
// again; and a connection string with a password, refused and written
// nowhere.
//
// 100 runs through full TTFF trials would take many minutes on two cores:
// 97 are filled into the three results.db files through the database's own
// calls (as finished runs waiting to be sent), and 3 come from real `ttff`
// runs against vantrel-sim, one per station, whose senders send what waits.
#include "CliProcess.h"
#include "StationFixture.h"

#include "records/ResultsDatabase.h"
#include "records/ResultsServer.h"
#include "records/Uuid.h"
#include "tests/support/FileContents.h"
#include "support/TemporaryPostgres.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace vantrel::e2e {
namespace {

using testing::HasSubstr;
using testing::Not;

class CliResultsServerTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        m_server = std::make_unique<TemporaryPostgres>();
        const CliResult init = Cli({"db", "init", "--db", m_server->Socket(TemporaryPostgres::kSuperuser)}, "init");
        ASSERT_EQ(init.status, 0) << testing::PrintToString(init.lines);
    }

    fs::path Station(int k) const { return WorkDir().Path() / ("station-" + std::to_string(k)); }

    CliResult Cli(const std::vector<std::string>& args, const std::string& name)
    {
        return RunCli(args, WorkDir().Path() / (name + "-output.txt"), 120s);
    }

    // Its standard output and standard error, as one text.
    std::pair<int, std::string> CliText(const std::vector<std::string>& args, const std::string& name)
    {
        const fs::path errors = WorkDir().Path() / (name + "-errors.txt");
        CliProcess cli(args, WorkDir().Path() / (name + "-output.txt"), errors);
        const int status = cli.Wait(120s);
        return {status, testing::PrintToString(cli.Lines()) + ReadFileBytes(errors)};
    }

    // Finished runs waiting in the station's results.db; their ids.
    std::vector<std::string> FillOutbox(int k, int count)
    {
        auto opened = ResultsDatabase::Open((Station(k) / "results.db").string());
        EXPECT_TRUE(opened) << opened.error;
        std::vector<std::string> ids;
        (*opened.value)->Batch([&] {
            for (int i = 0; i < count; ++i) {
                TestRun run;
                run.runId = Uuid::NewV4();
                run.station = "Bench " + std::to_string(k);
                run.serial = "SN-" + std::to_string(k) + "-" + std::to_string(i);
                run.model = "RX10";
                run.startedAt = "2024-05-01T10:00:00";
                run.endedAt = "2024-05-01T10:01:00";
                run.outcome = RunOutcome::Pass;
                TrialRecord trial;
                trial.trial = 1;
                trial.passed = true;
                trial.ttff = 20 + i % 5;
                if (WriteError failed = (*opened.value)->BeginRun(run))
                    return failed;
                if (WriteError failed = (*opened.value)->AddTrial(run.runId, trial))
                    return failed;
                if (WriteError failed = (*opened.value)->EndRun(run))
                    return failed;
                ids.push_back(run.runId);
            }
            return WriteError();
        });
        return ids;
    }

    std::vector<std::string> IdsIn(int k)
    {
        auto opened = ResultsDatabase::Open((Station(k) / "results.db").string());
        EXPECT_TRUE(opened) << opened.error;
        const auto runs = (*opened.value)->Runs({});
        EXPECT_TRUE(runs) << runs.error;
        std::vector<std::string> ids;
        for (const StoredRun& stored : *runs.value)
            ids.push_back(stored.run.runId);
        return ids;
    }

    std::vector<std::string> TtffArgs(int k, const Ports& ports, const std::string& server)
    {
        return {"ttff",    "--workdir", Station(k).string(), "--model", "RX10", "--gps",          ports.at("gps"),
                "--main",  ports.at("main"), "--start", "cold", "--limit", "30", "--trials", "1",
                "--serial", "SN-REAL-" + std::to_string(k), "--results-server", server};
    }

    std::unique_ptr<TemporaryPostgres> m_server;
};

TEST_F(CliResultsServerTest, ThreeStationsSideBySideSendEveryRunOnceAndASecondSyncChangesNothing)
{
    const std::vector<int> filled = {32, 33, 32};
    std::vector<std::unique_ptr<CliProcess>> stations;
    for (int k = 1; k <= 3; ++k) {
        fs::create_directories(Station(k));
        WriteFileBytes(Station(k) / "Config.ini", "[Setting]\r\nStation=Bench " + std::to_string(k) + "\r\n");
        m_server->CreateLogin("station" + std::to_string(k), "unused");
        FillOutbox(k, filled[static_cast<std::size_t>(k - 1)]);
    }
    for (int k = 1; k <= 3; ++k) {
        const Ports ports = StartSim({"--model", "RX10", "--time-scale", "20", "--seed", std::to_string(k),
                                      "--ttff-cold", "10"});
        stations.push_back(std::make_unique<CliProcess>(
            TtffArgs(k, ports, m_server->Socket("station" + std::to_string(k))),
            WorkDir().Path() / ("ttff-" + std::to_string(k) + ".txt")));
    }
    for (auto& station : stations)
        EXPECT_EQ(station->Wait(180s), 0) << testing::PrintToString(station->Lines());

    // What a station could not send before it closed goes now.
    for (int k = 1; k <= 3; ++k) {
        const CliResult sync = Cli({"results", "sync", "--workdir", Station(k).string(), "--server",
                                    m_server->Socket("station" + std::to_string(k))},
                                   "sync");
        EXPECT_EQ(sync.status, 0) << testing::PrintToString(sync.lines);
    }
    EXPECT_EQ(m_server->Value("SELECT count(*) || ' ' || count(DISTINCT run_id) FROM vantrel.runs"), "100 100");
    for (int k = 1; k <= 3; ++k) {
        const std::string station = "Bench " + std::to_string(k);
        SCOPED_TRACE(station);
        const std::vector<std::string> ids = IdsIn(k);
        EXPECT_EQ(ids.size(), static_cast<std::size_t>(filled[static_cast<std::size_t>(k - 1)] + 1));
        for (const std::string& id : ids)
            EXPECT_EQ(m_server->Value("SELECT station || ' ' || sent_by FROM vantrel.runs WHERE run_id = '" + id + "'"),
                      station + " station" + std::to_string(k));
    }
    // Each real run arrived with its trial, and each station's heartbeat:
    // the last one, sent as the station closed, says it is idle, with no
    // module and its run's outcome, not the phase it tested in.
    EXPECT_EQ(m_server->Admin("SELECT r.serial, t.result FROM vantrel.runs r JOIN vantrel.trials t USING (run_id) "
                              "WHERE r.serial LIKE 'SN-REAL-%' ORDER BY 1"),
              "SN-REAL-1|PASS\nSN-REAL-2|PASS\nSN-REAL-3|PASS\n");
    EXPECT_EQ(m_server->Admin("SELECT station, login, state, serial, last_outcome FROM vantrel.stations ORDER BY 1"),
              "Bench 1|station1|idle||PASS\nBench 2|station2|idle||PASS\nBench 3|station3|idle||PASS\n");

    const auto picture = [&] {
        return m_server->Admin("SELECT count(*), string_agg(run_id::text || received_at::text, ',' ORDER BY run_id) "
                               "FROM vantrel.runs") +
               m_server->Admin("SELECT count(*) FROM vantrel.trials");
    };
    const std::string before = picture();
    for (int round = 0; round < 2; ++round) {
        const CliResult again = Cli({"results", "sync", "--workdir", Station(1).string(), "--server",
                                     m_server->Socket("station1")},
                                    "again");
        EXPECT_EQ(again.status, 0);
        EXPECT_THAT(testing::PrintToString(again.lines), HasSubstr("sent 0 runs"));
    }
    EXPECT_EQ(picture(), before);
}

TEST_F(CliResultsServerTest, APasswordInTheServerStringIsRefusedAndWrittenNowhere)
{
    const std::string password = "Pw-Never-Stored-42";
    const std::string uri = "postgresql://station1:" + password + "@127.0.0.1:" + std::to_string(m_server->Port()) +
                            "/vantrel";
    fs::create_directories(Station(1));
    const Ports ports = StartSim({"--model", "RX10", "--time-scale", "20", "--seed", "1", "--ttff-cold", "10"});

    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const std::vector<Case> refused = {
        {"ttff --results-server", TtffArgs(1, ports, uri)},
        {"results sync --server", {"results", "sync", "--workdir", Station(1).string(), "--server", uri}},
        {"db init --db", {"db", "init", "--db", uri}},
    };
    std::string everything;
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const auto [status, text] = CliText(c.args, "refused");
        EXPECT_EQ(status, 2);
        EXPECT_THAT(text, HasSubstr("~/.pgpass"));
        everything += text;
    }

    // In Config.ini, put there by hand: the station runs its test, says
    // why it sends nothing, and writes the password nowhere.
    WriteFileBytes(Station(1) / "Config.ini", "[Setting]\r\nResultsServer=" + uri + "\r\n");
    std::vector<std::string> args = TtffArgs(1, ports, "");
    args.resize(args.size() - 2);
    const auto [status, text] = CliText(args, "run");
    EXPECT_EQ(status, 0);
    EXPECT_THAT(text, HasSubstr("ResultsServer is not used"));
    everything += text;
    EXPECT_THAT(everything, Not(HasSubstr(password)));
    for (const auto& entry : fs::recursive_directory_iterator(WorkDir().Path())) {
        if (!entry.is_regular_file() || entry.path() == Station(1) / "Config.ini")
            continue;
        EXPECT_THAT(ReadFileBytes(entry.path()), Not(HasSubstr(password))) << entry.path();
    }
    EXPECT_EQ(m_server->Value("SELECT count(*) FROM vantrel.runs"), "0");
}

} // namespace
} // namespace vantrel::e2e
