// Sending results.db's outbox to the results server: 10,000 finished runs
// (3 trials and 2 limits each) from one outbox to a PostgreSQL started in a
// temporary folder (tests/support/TemporaryPostgres) over its Unix socket, as
// one station login; runs a second and the server's rows. Then the same
// rows through psql's \copy into tables of the same columns, the fastest
// plain way to load them, for comparison.
//
//   vantrel_sender_bench [--runs 10000]
//
// Run by hand (about a minute); not a CTest test.
#include "platform/TemporaryDirectory.h"
#include "records/OutboxDelivery.h"
#include "records/ResultsDatabase.h"
#include "records/ResultsServer.h"
#include "records/Uuid.h"
#include "support/ProgramRun.h"
#include "support/TemporaryPostgres.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using namespace vantrel;

// Measures how fast finished runs travel from a local outbox to a PostgreSQL server, then loads
// the rows that arrived a second time through psql as a yardstick. The made runs are written to
// the outbox, and the connection is opened, before the clock starts, so the first figure covers
// SendWaiting alone. The comparison needs that delivery to have happened, because it exports its
// CSV files from the server's own tables. Failures while preparing, filling or connecting end the
// program with status 1, whereas a delivery problem is printed beside the figures.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Only the run id differs between two starts; the rest follows from i. Every tenth run (0, 10, 20
// and so on) is marked Fail, although its trials and limits are all recorded as passed.
TestRun MadeRun(int i)
{
    TestRun run;
    run.runId = Uuid::NewV4();
    run.station = "Bench 1";
    run.operatorName = "kim";
    run.serial = "SN-" + std::to_string(i);
    run.model = "RX10";
    run.firmware = i % 2 ? "2.0" : "2.1";
    run.ports = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
    run.startType = "Cold Start";
    run.talkers = "ALL";
    run.planName = "RX10 production";
    run.planVersion = "3";
    run.startedAt = "2024-05-01T10:00:00";
    run.endedAt = "2024-05-01T10:03:00";
    run.outcome = i % 10 ? RunOutcome::Pass : RunOutcome::Fail;
    run.reason = "";
    for (int t = 1; t <= 3; ++t) {
        TrialRecord trial;
        trial.trial = t;
        trial.startType = "Cold Start";
        trial.model = "RX10";
        trial.port = "/dev/ttyUSB0";
        trial.passed = true;
        // Spreads the times over 20 to 32 s without a random generator: i = 5, t = 2 gives 37 % 13
        // = 11, so 31 s.
        trial.ttff = 20.0 + (i * 7 + t) % 13;
        trial.timeOfDay = "2024-05-01T10:01:00";
        trial.averageCn0 = 41.5;
        trial.usedSatellites = 12;
        trial.firstFix = GeoPosition{48.1, 11.5, 545.0};
        trial.systems = {{'G', 11, 9, 42.0}, {'E', 4, 3, 40.0}};
        trial.epochs = 30;
        trial.checksumErrors = 0;
        run.trials.push_back(trial);
    }
    // Both verdicts agree with their numbers: 33.0 is within the upper bound of 45.0, and 1.0
    // reaches the lower bound of 0.9. The bound that does not apply is left empty.
    run.limits = {{{"cold95", "ttff.p95", Limit::Compare::AtMost, std::nullopt, 45.0, 2.5, "s"}, 33.0, true, false},
                  {{"rate", "success.rate", Limit::Compare::AtLeast, 0.9, std::nullopt, 0, ""}, 1.0, true, false}};
    return run;
}

void Fill(ResultsDatabase& db, int runs)
{
    const WriteError failed = db.Batch([&] {
        for (int i = 0; i < runs; ++i) {
            TestRun run = MadeRun(i);
            // The run is begun without its trials, which follow one by one through AddTrial;
            // EndRun then gets the full record with limits and outcome.
            TestRun begun = run;
            begun.trials.clear();
            if (WriteError e = db.BeginRun(begun))
                return e;
            for (const TrialRecord& trial : run.trials)
                if (WriteError e = db.AddTrial(run.runId, trial))
                    return e;
            if (WriteError e = db.EndRun(run))
                return e;
        }
        // An empty WriteError reports success. It is spelled out because the lambda's return type
        // is deduced, and std::nullopt would not match the other returns.
        return WriteError();
    });
    if (failed) {
        std::fprintf(stderr, "filling results.db: %s\n", failed->c_str());
        std::exit(1);
    }
}

// psql as the administrator over the socket; its processor time is not
// counted, its wall time is.
double Psql(const TemporaryPostgres& server, const std::string& command)
{
    const auto start = Clock::now();
    // -X keeps a personal psqlrc from changing the run, and ON_ERROR_STOP makes psql report a
    // failed command in its status. A backslash command has to be alone in its -c, so each \copy
    // gets a psql of its own.
    const ProgramRun run = RunProgram("psql", {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h",
                                               server.SocketDirectory().string(), "-p", std::to_string(server.Port()), "-U",
                                               TemporaryPostgres::kSuperuser, "-d", TemporaryPostgres::kDatabase, "-c",
                                               command});
    // A failed copy ends the bench, so a returned time always belongs to a psql that ended with
    // status 0.
    if (run.status != 0) {
        std::fprintf(stderr, "psql %s: %s\n", command.c_str(), run.output.c_str());
        std::exit(1);
    }
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 10000;
    // The step is one, so --runs is found at any position; as the last argument it has no value
    // and is not looked at.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);

    // Locals are destroyed in reverse order, so the connection and the outbox go first, then the
    // folder with their files, and the server last.
    TemporaryPostgres server;
    // The administrator sets the server up; the delivery further down uses the station login, so
    // it is timed with that login's rights.
    const auto prepared = ResultsServer::Prepare(server.Socket(TemporaryPostgres::kSuperuser));
    if (!prepared) {
        std::fprintf(stderr, "db init: %s\n", prepared.error.c_str());
        return 1;
    }
    server.CreateLogin("bench1", "unused");
    const TemporaryDirectory dir("vantrel-sender-bench");
    auto opened = ResultsDatabase::Open((dir / "results.db").string());
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    ResultsDatabase& outbox = **opened.value;
    Fill(outbox, runs);

    auto connected = ResultsServer::Connect(server.Socket("bench1"));
    if (!connected) {
        std::fprintf(stderr, "%s\n", connected.error.c_str());
        return 1;
    }
    const auto start = Clock::now();
    const OutboxDelivery::Outcome outcome = OutboxDelivery::SendWaiting(outbox, **connected.value);
    const double sending = Seconds(start);
    // A waiting count of -1 means that the number could not be given. The rate uses the runs
    // really sent: 10,000 in 4 s would print 2500 runs/s.
    std::printf("sent %d runs in %.2f s: %.0f runs/s; %d still waiting%s%s\n", outcome.sent, sending,
                outcome.sent / sending, outcome.waiting.value_or(-1), outcome.problem ? ": " : "",
                outcome.problem.value_or("").c_str());
    // Counted on the server itself, independent of what the delivery reports. With the default
    // 10,000 runs, a full delivery is 20,000 limits and 30,000 trials.
    std::printf("server rows: runs %s, limits %s, trials %s\n",
                server.Value("SELECT count(*) FROM vantrel.runs").c_str(),
                server.Value("SELECT count(*) FROM vantrel.limits").c_str(),
                server.Value("SELECT count(*) FROM vantrel.trials").c_str());

    // The same rows, through \copy into plain tables of the same columns.
    double copying = 0;
    for (const std::string table : {"runs", "limits", "trials"}) {
        const std::string file = (dir / (table + ".csv")).string();
        // The time of the export is dropped; only the loading below is added up.
        Psql(server, "\\copy vantrel." + table + " TO '" + file + "' CSV");
        // INCLUDING ALL brings the indexes, defaults and check constraints along, so the load pays
        // for them too. Foreign keys are not copied by LIKE, so the copies do not depend on each
        // other.
        server.Admin("CREATE TABLE public.copied_" + table + " (LIKE vantrel." + table + " INCLUDING ALL)");
        copying += Psql(server, "\\copy public.copied_" + table + " FROM '" + file + "' CSV");
    }
    // The sum holds three starts and connections of psql, which weigh more the fewer runs are
    // asked for.
    std::printf("psql \\copy of the same rows: %.2f s (%.0f runs/s, psql started three times)\n", copying,
                runs / copying);
    return 0;
}
