#pragma once
// One connection to the PostgreSQL server, through libpq's non-blocking
// calls so that no wait outlasts its time-out or a cancellation:
//   - connecting (resolving, TCP or the Unix socket, TLS, authentication)
//     ends within the session's connect time-out (kConnectTimeout for a
//     station);
//   - each statement has the server's statement_timeout of the session
//     (kStatementTimeout for a station), and the connection gives up
//     waiting for its answer kAnswerGrace after that (a server that accepts
//     and never answers, or one gone from the network).
// The station's sender, `db init` and `results sync` use the station's
// session; the fleet commands a read-only one with longer bounds.
// A connection that gave up, or that the server lost, is Broken: every
// later call fails at once, and the owner connects again.
//
// Values are always bound parameters (PQsendQueryParams), as text; the SQL
// text is the program's own. Used by one thread at a time.
#include "records/postgres/PgResult.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace vantrel {

class PgConnection {
public:
    static constexpr std::chrono::seconds kConnectTimeout{5};
    static constexpr std::chrono::seconds kStatementTimeout{10};
    static constexpr std::chrono::seconds kAnswerGrace{5};

    // Asked between waits: true ends the wait at once (the station closes).
    using Cancelled = std::function<bool()>;
    using Values = std::vector<std::optional<std::string>>;

    // What the session is, beside what the connection string says.
    struct Session {
        std::string applicationName;
        std::chrono::seconds connectTimeout;
        std::chrono::seconds statementTimeout;
        bool readOnly; // every transaction read-only (default_transaction_read_only)
    };
    // A station's: it writes, and gives up soon so that its runs wait in
    // results.db rather than in a stuck connection.
    static Session StationSession();

    // Connects with `conninfo` (a libpq URI, key=value list or service=);
    // its own keys win over the defaults given here (a shorter
    // connect_timeout; the session's bound holds all the same). Check the
    // text with ConnectionText first: this takes it as it is.
    PgConnection(const std::string& conninfo, Cancelled cancelled, Session session);
    PgConnection(const std::string& conninfo, Cancelled cancelled);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Why connecting failed; empty once connected.
    const std::string& Failure() const { return m_failure; }
    bool Broken() const { return !m_failure.empty(); }

    // One statement with its values bound as $1, $2, ...; NULL for none.
    PgResult Execute(const std::string& sql, const Values& values = {});
    // Several statements of the program's own, with no outside value in
    // them (the schema): the first failure, else the last answer.
    PgResult Script(const std::string& sql);

private:
    enum class Wait { Read, Write };
    bool Connect(const std::string& conninfo);
    // Waits until the socket is ready or the deadline passes; false (and
    // Broken) when it passed or the wait was cancelled.
    bool WaitFor(Wait what, std::chrono::steady_clock::time_point deadline, const char* during);
    bool Flush(std::chrono::steady_clock::time_point deadline);
    // The answer to what was sent, within the statement's deadline.
    PgResult Answer();
    PgResult GiveUp(const std::string& why);
    std::string ConnectionMessage() const;

    Cancelled m_cancelled;
    const Session m_session;
    pg_conn* m_conn = nullptr;
    std::string m_failure;
};

} // namespace vantrel
