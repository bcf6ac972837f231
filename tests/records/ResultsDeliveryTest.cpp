// results.db's outbox delivered to a real PostgreSQL started by the test,
// through server faults: each case ends with every run on the server exactly
// once. Also the sender thread's retries and what it tells.
#include "records/OutboxDelivery.h"
#include "records/ResultsSender.h"
#include "records/ServerRunsFixture.h"
#include "records/postgres/PgConnection.h"
#include "support/FileContents.h"

#include <gmock/gmock.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace vantrel::records_test {
namespace {

using testing::HasSubstr;

// A TCP port that takes connections (the kernel completes them in its
// backlog) and never reads or answers: a server hung, or a wrong service.
class SilentListener {
public:
    SilentListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(m_socket, 16);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_socket); }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

class ResultsDeliveryTest : public ServerRunsFixture {
protected:
    OutboxDelivery::Outcome Sync(const std::string& conninfo)
    {
        auto connected = ResultsServer::Connect(conninfo);
        if (!connected) {
            OutboxDelivery::Outcome outcome;
            outcome.waiting = Waiting();
            outcome.problem = connected.error;
            return outcome;
        }
        return OutboxDelivery::SendWaiting(*m_outbox, **connected.value);
    }

    void WritePassFile(const std::string& password)
    {
        const std::string file = (m_dir / "pgpass").string();
        WriteFileBytes(file, "127.0.0.1:" + std::to_string(m_server.Port()) + ":vantrel:station1:" + password + "\n");
        ::chmod(file.c_str(), 0600);
        ::setenv("PGPASSFILE", file.c_str(), 1);
    }

    // Whether the administrator reads `expected` from `sql` within a minute:
    // a bound for a loaded machine, never reached when the sender works.
    bool Eventually(const std::string& sql, const std::string& expected)
    {
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            if (m_server.Value(sql) == expected)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // The stations row kept from the next heartbeat, whose statement then
    // waits for the lock (as on a server that is slow to answer): once it
    // waits, this returns.
    void HoldTheStationsRow()
    {
        m_locker = std::make_unique<PgConnection>(m_server.Socket(TemporaryPostgres::kSuperuser), nullptr);
        ASSERT_TRUE(m_locker->Execute("BEGIN").Ok());
        ASSERT_TRUE(m_locker->Execute("SELECT * FROM vantrel.stations FOR UPDATE").Ok());
    }
    bool AHeartbeatWaits()
    {
        return Eventually("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                          "AND query LIKE '%heartbeat%'",
                          "1");
    }

    // A sender whose minute's heartbeat never comes in a test: what the
    // server learns, it learns from the changes.
    std::unique_ptr<ResultsSender> Sender(const std::string& conninfo)
    {
        return std::make_unique<ResultsSender>(m_dir / "results.db", conninfo, [](const std::string&) {},
                                               ResultsSender::Pauses{10ms, 100ms, std::chrono::hours(1)});
    }

    SilentListener m_silent;
    // Held open by the statement time-out's case: a lock on the runs table.
    std::unique_ptr<PgConnection> m_locker;
};

TEST_F(ResultsDeliveryTest, AfterEachFaultEveryRunIsOnTheServerExactlyOnce)
{
    struct Fault {
        const char* name;
        std::function<std::string()> breakIt; // gives the string to connect with while broken
        std::function<std::string()> repair;  // gives the string to connect with after
        const char* problem;
    };
    const std::string station1 = m_server.Socket("station1");
    const std::vector<Fault> faults = {
        {"server stopped before the runs, started after",
         [&] {
             m_server.Stop();
             return station1;
         },
         [&] {
             m_server.Start();
             return station1;
         },
         "No such file or directory"},
        {"a login without the station role",
         [&] {
             m_server.CreateLogin("norights", "x", "");
             return m_server.Socket("norights");
         },
         [&] {
             m_server.Admin("GRANT vantrel_station TO norights");
             return m_server.Socket("norights");
         },
         "permission denied"},
        {"a wrong password",
         [&] {
             WritePassFile("not-the-password");
             return m_server.Uri("station1");
         },
         [&] {
             WritePassFile("secret-one");
             return m_server.Uri("station1");
         },
         "password authentication failed"},
        // The connect time-out bounds it (PgConnection::kConnectTimeout).
        {"a server that accepts and never answers", [&] { return m_server.Uri("station1", m_silent.Port()); },
         [&] { return station1; }, "time-out"},
        // The server's statement_timeout (PgConnection::kStatementTimeout)
        // cancels the insert that waits for the lock.
        {"a statement that never ends",
         [&] {
             m_locker = std::make_unique<PgConnection>(m_server.Socket(TemporaryPostgres::kSuperuser), nullptr);
             m_locker->Execute("BEGIN");
             m_locker->Execute("LOCK TABLE vantrel.runs IN ACCESS EXCLUSIVE MODE");
             return station1;
         },
         [&] {
             m_locker.reset();
             return station1;
         },
         "statement timeout"},
    };
    std::vector<std::string> all;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const std::string broken = fault.breakIt();
        const std::vector<std::string> ids = FillOutbox(20);
        all.insert(all.end(), ids.begin(), ids.end());
        const auto start = std::chrono::steady_clock::now();
        const OutboxDelivery::Outcome failed = Sync(broken);
        // A bound far above the time-outs (5 s to connect, 10 s a
        // statement, 5 s more to wait for its answer) on a loaded machine:
        // it shows that no wait was left without one.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
        EXPECT_EQ(failed.waiting, 20);
        EXPECT_EQ(failed.sent, 0);
        ASSERT_TRUE(failed.problem);
        EXPECT_THAT(*failed.problem, HasSubstr(fault.problem));
        const OutboxDelivery::Outcome repaired = Sync(fault.repair());
        EXPECT_EQ(repaired.problem, std::nullopt);
        EXPECT_EQ(repaired.sent, 20);
        EXPECT_EQ(repaired.waiting, 0);
        ExpectOnServerOnce(all);
    }
}

TEST_F(ResultsDeliveryTest, AServerKilledDuringASyncLosesNoRunAndDoublesNone)
{
    const std::vector<std::string> ids = FillOutbox(400);
    OutboxDelivery::Outcome cut;
    std::thread sync([&] { cut = Sync(m_server.Socket("station1")); });
    // Killed once some runs are there: a pass of 400 runs takes seconds.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until && Waiting() == 400)
        std::this_thread::sleep_for(5ms);
    m_server.Stop("immediate");
    sync.join();
    EXPECT_TRUE(cut.problem);
    EXPECT_GT(cut.sent, 0);
    EXPECT_GT(cut.waiting.value_or(0), 0);
    m_server.Start();
    const OutboxDelivery::Outcome rest = Sync(m_server.Socket("station1"));
    EXPECT_EQ(rest.problem, std::nullopt);
    EXPECT_EQ(rest.waiting, 0);
    ExpectOnServerOnce(ids);
}

TEST_F(ResultsDeliveryTest, ARunTheServerRefusesIsPassedOverAndTheOthersGo)
{
    const std::vector<std::string> good = FillOutbox(3);
    // A run that no server check lets in: its station's runs carry a
    // serial number the server is told to refuse.
    m_server.Admin("ALTER TABLE vantrel.runs ADD CONSTRAINT no_bad CHECK (serial <> 'SN-BAD')");
    TestRun bad = FullRun();
    bad.runId = Uuid::NewV4();
    bad.serial = "SN-BAD";
    Store(*m_outbox, bad);
    const std::vector<std::string> more = FillOutbox(2);
    const OutboxDelivery::Outcome outcome = Sync(m_server.Socket("station1"));
    EXPECT_EQ(outcome.sent, 5);
    EXPECT_EQ(outcome.waiting, 1);
    ASSERT_TRUE(outcome.problem);
    EXPECT_THAT(*outcome.problem, HasSubstr("no_bad"));
}

// The sender on its thread, with short pauses: it tells the count each time
// it changes, once, and when none waits any more; it keeps the heartbeat.
TEST_F(ResultsDeliveryTest, TheSenderRetriesUntilTheServerIsBackAndTellsEachCountOnce)
{
    m_server.Stop();
    std::vector<std::string> ids = FillOutbox(5);
    std::mutex mutex;
    std::vector<std::string> told;
    const auto tellings = [&] {
        std::lock_guard lock(mutex);
        return told;
    };
    const auto waitFor = [&](const std::string& text) {
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            for (const std::string& line : tellings())
                if (line.find(text) != std::string::npos)
                    return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    ResultsSender sender(m_dir / "results.db", m_server.Socket("station1"),
                         [&](const std::string& text) {
                             std::lock_guard lock(mutex);
                             told.push_back(text);
                         },
                         {10ms, 100ms, 50ms});
    sender.Beat({"Bench 1", "testing", "SN-3", "PASS", ""});
    sender.Start();
    ASSERT_TRUE(waitFor("results: 5 runs waiting for the server"));
    // Both in one transaction: no pass counts six.
    std::vector<std::string> more;
    ASSERT_EQ(m_outbox->Batch([&] {
        more = FillOutbox(2);
        return WriteError();
    }),
              std::nullopt);
    ids.insert(ids.end(), more.begin(), more.end());
    sender.Wake();
    ASSERT_TRUE(waitFor("results: 7 runs waiting for the server"));
    // Retried a few times meanwhile (pauses of 100 ms at most).
    std::this_thread::sleep_for(500ms);
    m_server.Start();
    ASSERT_TRUE(waitFor("results: every run is on the server"));
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until &&
           m_server.Value("SELECT count(*) FROM vantrel.stations") != "1")
        std::this_thread::sleep_for(10ms);
    sender.Stop();
    ExpectOnServerOnce(ids);
    EXPECT_EQ(tellings().size(), 3u) << testing::PrintToString(tellings());
    EXPECT_THAT(tellings().front(), HasSubstr(m_server.SocketDirectory().string()));
    EXPECT_EQ(m_server.Admin("SELECT station, login, state, serial, last_outcome FROM vantrel.stations"),
              "Bench 1|station1|testing|SN-3|PASS\n");
}

// The phase goes to the server as it changes, not at the next minute; a
// burst while the server is slow goes as its latest; Stop leaves the phase
// the station closed in.
TEST_F(ResultsDeliveryTest, TheHeartbeatTellsEachChangeAndTheLastOneAtStop)
{
    m_server.Admin("CREATE TABLE public.beats (state text, serial text);"
                   "CREATE FUNCTION public.log_beat() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$BEGIN INSERT INTO public.beats VALUES (NEW.state, NEW.serial); RETURN NEW; END$$;"
                   "CREATE TRIGGER log_beat AFTER INSERT OR UPDATE ON vantrel.stations "
                   "FOR EACH ROW EXECUTE FUNCTION public.log_beat()");
    const auto sender = Sender(m_server.Socket("station1"));
    sender->Beat({"Bench 1", "bringing up", "SN-1", "", ""});
    sender->Start();
    ASSERT_TRUE(Eventually("SELECT state FROM vantrel.stations", "bringing up"));
    sender->Beat({"Bench 1", "testing", "SN-1", "", ""});
    ASSERT_TRUE(Eventually("SELECT state FROM vantrel.stations", "testing"));

    HoldTheStationsRow();
    sender->Beat({"Bench 1", "testing", "SN-2", "", ""});
    ASSERT_TRUE(AHeartbeatWaits());
    // Handed on while the sender waits for the server: none of these waits.
    for (int i = 3; i <= 30; ++i)
        sender->Beat({"Bench 1", "testing", "SN-" + std::to_string(i), "", ""});
    m_locker.reset(); // rolled back: the row is free again
    ASSERT_TRUE(Eventually("SELECT serial FROM vantrel.stations", "SN-30"));
    EXPECT_EQ(m_server.Admin("SELECT string_agg(serial, ' ') FROM public.beats WHERE serial <> 'SN-1'"),
              "SN-2 SN-30\n");

    sender->Beat({"Bench 1", "stopping", "", "ABORTED", "the station closed"});
    sender->Beat({"Bench 1", "idle", "", "ABORTED", "the station closed"});
    sender->Stop();
    EXPECT_EQ(m_server.Admin("SELECT state, serial, last_outcome, last_reason FROM vantrel.stations"),
              "idle||ABORTED|the station closed\n");
}

// A server that holds a heartbeat, or never answers at all, delays Stop
// by the stop's grace and the cancellation's tenth of a second, not by the
// statement or connect time-outs (10 s and 5 s). Bounded at 3 s to stay
// clear of a loaded machine's scheduling and below either time-out.
TEST_F(ResultsDeliveryTest, AServerThatDoesNotAnswerDelaysStopOnlyByItsGrace)
{
    struct Case {
        const char* name;
        std::function<std::string()> server; // the string the sender connects with
        std::function<void(ResultsSender&)> hold; // until the sender waits on the network
    };
    const Case cases[] = {
        {"a heartbeat the server holds",
         [&] { return m_server.Socket("station1"); },
         [&](ResultsSender& sender) {
             sender.Beat({"Bench 1", "testing", "SN-1", "", ""});
             ASSERT_TRUE(Eventually("SELECT state FROM vantrel.stations", "testing"));
             HoldTheStationsRow();
             sender.Beat({"Bench 1", "idle", "", "PASS", ""});
             ASSERT_TRUE(AHeartbeatWaits());
         }},
        {"a server that accepts and never answers",
         [&] { return m_server.Uri("station1", m_silent.Port()); },
         [&](ResultsSender& sender) {
             sender.Beat({"Bench 1", "idle", "", "PASS", ""});
             std::this_thread::sleep_for(500ms); // well into the connect time-out
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sender = Sender(c.server());
        sender->Start();
        c.hold(*sender);
        const auto asked = std::chrono::steady_clock::now();
        sender->Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
        m_locker.reset();
    }
}

} // namespace
} // namespace vantrel::records_test
