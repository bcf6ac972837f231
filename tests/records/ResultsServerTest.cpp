// The results server against a real PostgreSQL started by the test: the
// schema made and made again, a run sent whole and only once, the roles'
// limits, and connection strings with a password refused.
#include "records/OutboxDelivery.h"
#include "records/ServerRunsFixture.h"
#include "records/postgres/PgConnection.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>

namespace vantrel::records_test {
namespace {

using testing::HasSubstr;
using testing::Not;

class ResultsServerTest : public ServerRunsFixture {
protected:
    // What db init made: tables, views, policies, functions, roles, grants.
    std::string SchemaPicture()
    {
        std::string picture;
        for (const char* sql :
             {"SELECT string_agg(c.relname || ':' || c.relkind::text || ':' || coalesce(array_to_string(c.relacl, ','), ''), "
              "' ' ORDER BY c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
              "WHERE n.nspname = 'vantrel'",
              "SELECT string_agg(polname || '@' || polrelid::regclass::text, ' ' ORDER BY 1) FROM pg_policy",
              "SELECT string_agg(rolname, ' ' ORDER BY rolname) FROM pg_roles WHERE rolname LIKE 'vantrel%'",
              "SELECT string_agg(proname || ':' || array_to_string(proacl, ','), ' ') FROM pg_proc "
              "WHERE pronamespace = 'vantrel'::regnamespace",
              "SELECT version FROM vantrel.schema_version"})
            picture += m_server.Admin(sql);
        return picture;
    }
};

TEST_F(ResultsServerTest, PreparingAgainChangesNothingAndANewerSchemaIsRefused)
{
    const std::string before = SchemaPicture();
    EXPECT_THAT(before, HasSubstr("yield_by_plan:v"));
    const auto again = ResultsServer::Prepare(m_server.Socket(TemporaryPostgres::kSuperuser));
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.value->from, ResultsServer::SchemaVersion());
    EXPECT_EQ(again.value->to, ResultsServer::SchemaVersion());
    EXPECT_EQ(SchemaPicture(), before);

    m_server.Admin("UPDATE vantrel.schema_version SET version = 99");
    const auto newer = ResultsServer::Prepare(m_server.Socket(TemporaryPostgres::kSuperuser));
    EXPECT_FALSE(newer);
    EXPECT_THAT(newer.error, HasSubstr("newer station (version 99"));
}

TEST_F(ResultsServerTest, ARunArrivesWholeOnceHoweverOftenItIsSent)
{
    TestRun run = FullRun();
    const auto server = Connect(m_server.Socket("station1"));
    ASSERT_TRUE(server);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(server->Send(run), std::nullopt);
    EXPECT_EQ(m_server.Admin("SELECT station, serial, outcome, marginal, sent_by, ports, plan_name || ' ' || "
                             "plan_version FROM vantrel.runs"),
              "Bench 3|SN-000123|PASS|t|station1|[\"/dev/ttyUSB0\",\"/dev/ttyUSB1\"]|RX20 production 3\n");
    EXPECT_EQ(m_server.Admin("SELECT position, name, compare, coalesce(low::text, '-'), coalesce(high::text, '-'), "
                             "coalesce(measured::text, '-'), passed FROM vantrel.limits ORDER BY position"),
              "1|cold95|AtMost|-|45|44|t\n2|rate|AtLeast|0.9|-|0.5|f\n3|cn0|Within|30|50|-|f\n");
    EXPECT_EQ(m_server.Admin("SELECT trial, result, coalesce(ttff_s::text, '-'), average_cn0, fix_latitude, "
                             "epochs, checksum_errors FROM vantrel.trials ORDER BY trial"),
              "1|PASS|31.5|41.234567891234|48.11730000001|41|0\n2|FAIL|-|||42|1\n");
    EXPECT_EQ(m_server.Value("SELECT ended_at - started_at FROM vantrel.runs"), "00:09:30");
}

TEST_F(ResultsServerTest, TheStationsLocalTimeArrivesWithItsZone)
{
    // Summer time in Berlin: two hours ahead of UTC.
    const std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    const auto server = Connect(m_server.Socket("station1"));
    ASSERT_TRUE(server);
    ASSERT_EQ(server->Send(FullRun()), std::nullopt);
    EXPECT_EQ(m_server.Value("SELECT to_char(started_at AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS') "
                             "FROM vantrel.runs"),
              "2024-05-01 08:00:00");
    if (zone.empty())
        ::unsetenv("TZ");
    else
        ::setenv("TZ", zone.c_str(), 1);
    ::tzset();
}

TEST_F(ResultsServerTest, TheViewsGiveTheYieldThatTheOutboxGives)
{
    // Two modules at Bench A: SN-1 fails, then passes (not first pass);
    // SN-2 passes. A module without a serial number passes at Bench B.
    const std::vector<TestRun> runs = {
        SmallRun(Uuid::NewV4(), "SN-1", "Bench A", "2024-05-01T08:00:00", RunOutcome::Fail, {std::nullopt}),
        SmallRun(Uuid::NewV4(), "SN-1", "Bench A", "2024-05-01T09:00:00", RunOutcome::Pass, {10.0, 20.0}),
        SmallRun(Uuid::NewV4(), "SN-2", "Bench A", "2024-05-01T10:00:00", RunOutcome::Pass, {30.0}),
        SmallRun(Uuid::NewV4(), "", "Bench B", "2024-05-01T11:00:00", RunOutcome::Pass, {40.0}),
    };
    for (const TestRun& run : runs)
        Store(*m_outbox, run);
    const auto server = Connect(m_server.Socket("station1"));
    ASSERT_TRUE(server);
    EXPECT_EQ(OutboxDelivery::SendWaiting(*m_outbox, *server).waiting, 0);
    const auto local = m_outbox->Yield(YieldBy::Station);
    ASSERT_TRUE(local) << local.error;
    std::string expected;
    for (const YieldGroup& g : *local.value)
        expected += g.label + "|" + std::to_string(g.runs) + "|" + std::to_string(g.passedRuns) + "|" +
                    std::to_string(g.modules) + "|" + std::to_string(g.firstPassModules) + "|" +
                    std::to_string(g.firstPassYield) + "|" + std::to_string(g.ttffP50.value_or(-1)) + "|" +
                    std::to_string(g.ttffP95.value_or(-1)) + "\n";
    EXPECT_EQ(m_server.Admin("SELECT label, runs, passed_runs, modules, first_pass_modules, "
                             "to_char(first_pass_yield, 'FM0.000000'), to_char(ttff_p50, 'FM990.000000'), "
                             "to_char(ttff_p95, 'FM990.000000') FROM vantrel.yield_by_station ORDER BY label"),
              expected);
}

// Each statement as station1, a member of vantrel_station, whose own run
// and station2's run are on the server.
TEST_F(ResultsServerTest, AStationWritesItsOwnRowsAloneAndReadsNoOthers)
{
    TestRun own = FullRun();
    TestRun others = FullRun();
    others.runId = Uuid::NewV4();
    others.station = "Bench 9";
    {
        const auto one = Connect(m_server.Socket("station1"));
        const auto two = Connect(m_server.Socket("station2"));
        ASSERT_TRUE(one && two);
        ASSERT_EQ(one->Send(own), std::nullopt);
        ASSERT_EQ(two->Send(others), std::nullopt);
        ASSERT_EQ(two->Heartbeat({"Bench 9", "idle", "", "", ""}), std::nullopt);
    }
    struct Case {
        const char* what;
        std::string sql;
        const char* refusal; // empty: allowed, and `rows` is what it gives
        std::string rows;
    };
    const std::string othersId = "'" + others.runId + "'";
    const std::vector<Case> cases = {
        {"its own runs", "SELECT station FROM vantrel.runs", "", "Bench 3\n"},
        {"another station's run", "SELECT count(*) FROM vantrel.runs WHERE run_id = " + othersId, "", "0\n"},
        {"another station's trials", "SELECT count(*) FROM vantrel.trials WHERE run_id = " + othersId, "", "0\n"},
        {"the stations", "SELECT count(*) FROM vantrel.stations", "permission denied", ""},
        {"a view", "SELECT * FROM vantrel.yield_by_station", "permission denied", ""},
        {"update its run", "UPDATE vantrel.runs SET reason = 'x'", "permission denied", ""},
        {"delete its run", "DELETE FROM vantrel.runs", "permission denied", ""},
        {"delete a trial", "DELETE FROM vantrel.trials", "permission denied", ""},
        {"update a station", "UPDATE vantrel.stations SET state = 'x'", "permission denied", ""},
        {"a run as another login",
         "INSERT INTO vantrel.runs (run_id, station, operator, serial, model, firmware, module_id, ports, start_type, "
         "talkers, plan_name, plan_version, started_at, marginal, reason, capture_sha256, sent_by) VALUES "
         "(gen_random_uuid(), 's', '', '', '', '', '', '[]', '', '', '', '', now(), false, '', '', 'station2')",
         "permission denied", ""},
        {"a trial on another station's run",
         "INSERT INTO vantrel.trials (run_id, trial, start_type, model, port, result, chip_report, used_satellites, "
         "systems, module_id, firmware) VALUES (" + othersId + ", 9, '', '', '', 'PASS', false, 0, '[]', '', '')",
         "row-level security", ""},
        {"a table in vantrel", "CREATE TABLE vantrel.mine (i int)", "permission denied", ""},
        {"a table in public", "CREATE TABLE public.mine (i int)", "permission denied", ""},
        {"a temporary table", "CREATE TEMP TABLE mine (i int)", "permission denied", ""},
        {"another login's station row", "SELECT vantrel.heartbeat('Bench 9', 'idle', '', '', '')",
         "belongs to another login", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PgConnection station(m_server.Socket("station1"), {});
        ASSERT_FALSE(station.Broken()) << station.Failure();
        const PgResult result = station.Execute(c.sql);
        if (*c.refusal) {
            EXPECT_FALSE(result.Ok());
            EXPECT_THAT(result.Failure(), HasSubstr(c.refusal));
        } else {
            ASSERT_TRUE(result.Ok()) << result.Failure();
            EXPECT_EQ(TemporaryPostgres::Rows(result), c.rows);
        }
    }
    // Nothing changed, and the report role reads everything and writes nothing.
    m_server.Admin("CREATE ROLE dashboard LOGIN IN ROLE vantrel_report");
    PgConnection report(m_server.Socket("dashboard"), {});
    EXPECT_EQ(TemporaryPostgres::Rows(report.Execute("SELECT count(*) FROM vantrel.runs")), "2\n");
    EXPECT_EQ(TemporaryPostgres::Rows(report.Execute("SELECT string_agg(label, ',' ORDER BY label) "
                                                  "FROM vantrel.yield_by_station")),
              "Bench 3,Bench 9\n");
    EXPECT_EQ(TemporaryPostgres::Rows(report.Execute("SELECT station, state FROM vantrel.stations")), "Bench 9|idle\n");
    EXPECT_THAT(report.Execute("DELETE FROM vantrel.runs").Failure(), HasSubstr("permission denied"));
    EXPECT_EQ(m_server.Value("SELECT count(*) || ' ' || min(reason) FROM vantrel.runs"), "2 rate: 0.5 below 0.9");
}

TEST_F(ResultsServerTest, AHeartbeatMakesTheStationsRowThenUpdatesIt)
{
    const auto server = Connect(m_server.Socket("station1"));
    ASSERT_TRUE(server);
    ASSERT_EQ(server->Heartbeat({"Bench 1", "testing", "SN-7", "", ""}), std::nullopt);
    ASSERT_EQ(server->Heartbeat({"Bench 1", "reading", "", "FAIL", "TTFF p95 50 s above 45 s"}), std::nullopt);
    EXPECT_EQ(m_server.Admin("SELECT station, login, state, serial, last_outcome, last_reason, "
                             "heartbeat_at > now() - interval '1 hour' FROM vantrel.stations"),
              "Bench 1|station1|reading||FAIL|TTFF p95 50 s above 45 s|t\n");
}

TEST(ConnectionTextTest, APasswordInTheStringIsRefusedWithoutRepeatingIt)
{
    struct Case {
        const char* conninfo;
        bool refused;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://station3:Hunter2pw@db.line3:5432/vantrel", true, "station3@db.line3:5432/vantrel"},
        {"postgresql://station3@db.line3/vantrel?password=Hunter2pw&sslmode=verify-full", true,
         "station3@db.line3/vantrel"},
        {"postgres://station3:Hunter2pw@/vantrel?host=/run/pg", true, "station3@/run/pg/vantrel"},
        {"host=db.line3 user=station3 password=Hunter2pw dbname=vantrel", true, "station3@db.line3/vantrel"},
        {"service=line3 password='Hunter2pw'", true, "service=line3"},
        {"postgresql://station3@db.line3/vantrel?sslmode=verify-full", false, "station3@db.line3/vantrel"},
        {"host=db.line3 dbname=vantrel user=station3 sslmode=require", false, "station3@db.line3/vantrel"},
        {"postgresql:///vantrel", false, "/vantrel"},
        // An empty password: libpq keeps none, there is nothing to hide.
        {"postgresql://station3:@db.line3/vantrel", false, "station3@db.line3/vantrel"},
        {"service=line3", false, "service=line3"},
        // Unreadable: libpq's own message would quote the word after "password".
        {"postgresql://Hunter2pw@[::1", true, "an unreadable connection string"},
        {"password Hunter2pw", true, "an unreadable connection string"},
        // Empty: libpq would take its defaults, a server no one named.
        {"", true, "the default server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conninfo);
        const auto refusal = ResultsServer::Refusal(c.conninfo);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_THAT(*refusal, Not(HasSubstr("Hunter2pw")));
        }
        EXPECT_EQ(ResultsServer::Shown(c.conninfo), c.shown);
        if (c.refused) {
            EXPECT_EQ(ResultsServer::Connect(c.conninfo).error, *refusal);
        }
    }
    const std::string password = *ResultsServer::Refusal("postgresql://a:b@h/d");
    EXPECT_THAT(password, HasSubstr("~/.pgpass"));
    EXPECT_THAT(password, HasSubstr("PGSERVICEFILE"));
}

} // namespace
} // namespace vantrel::records_test
