/*
 * Runs SQL on a PostgreSQL server through libpq's non-blocking calls, so that a deadline or a
 * cancellation can end any wait on the socket. The constructor connects, and Execute and Script
 * send a statement and leave its result to Answer. All waiting goes through WaitFor, which records
 * its reason in m_failure. Once connecting or an exchange fails, the connection is closed for good
 * and later calls return that failure.
 */
#include "records/postgres/PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <array>

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait on the socket lasts before the cancellation is asked
// again.
constexpr std::chrono::milliseconds kSlice{100};

std::string FirstLine(std::string text)
{
    const auto end = text.find('\n');
    if (end != std::string::npos)
        text.erase(end);
    return text;
}

} // namespace

PgConnection::Session PgConnection::StationSession()
{
    return {"vantrel", kConnectTimeout, kStatementTimeout, false};
}

PgConnection::PgConnection(const std::string& conninfo, Cancelled cancelled)
    : PgConnection(conninfo, std::move(cancelled), StationSession())
{
}

// A failed connection does not throw: it leaves m_conn null and the reason in m_failure, which the
// first statement then returns.
PgConnection::PgConnection(const std::string& conninfo, Cancelled cancelled, Session session)
    : m_cancelled(std::move(cancelled)), m_session(std::move(session))
{
    if (!Connect(conninfo)) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

PgConnection::~PgConnection()
{
    PQfinish(m_conn);
}

bool PgConnection::Connect(const std::string& conninfo)
{
    const std::string timeout = std::to_string(m_session.connectTimeout.count());
    // statement_timeout without a unit is read as milliseconds, hence the conversion: 30 seconds
    // would go out as 30000.
    std::string options = "-c statement_timeout=" +
                          std::to_string(std::chrono::milliseconds(m_session.statementTimeout).count());
    if (m_session.readOnly)
        options += " -c default_transaction_read_only=on";
    // dbname comes last and is expanded: the keys of `conninfo` override
    // these defaults (a site may want a longer connect_timeout).
    const std::array<const char*, 5> keys = {"connect_timeout", "application_name", "options", "dbname", nullptr};
    const std::array<const char*, 5> values = {timeout.c_str(), m_session.applicationName.c_str(), options.c_str(),
                                               conninfo.c_str(), nullptr};
    m_conn = PQconnectStartParams(keys.data(), values.data(), 1);
    if (!m_conn) {
        m_failure = "out of memory";
        return false;
    }
    if (PQstatus(m_conn) == CONNECTION_BAD) {
        m_failure = ConnectionMessage();
        return false;
    }
    // One deadline covers the whole handshake, however many steps it takes.
    const auto deadline = Clock::now() + m_session.connectTimeout;
    // libpq asks that a new connection be treated as if the last poll had said "writing": wait
    // until the socket is writable, then call PQconnectPoll.
    for (PostgresPollingStatusType poll = PGRES_POLLING_WRITING;;) {
        if (poll == PGRES_POLLING_OK)
            break;
        if (poll == PGRES_POLLING_FAILED) {
            m_failure = ConnectionMessage();
            return false;
        }
        if (!WaitFor(poll == PGRES_POLLING_READING ? Wait::Read : Wait::Write, deadline, "connecting"))
            return false;
        poll = PQconnectPoll(m_conn);
    }
    // From here on sending does not block either; what the socket will not take at once is left
    // for Flush.
    if (PQsetnonblocking(m_conn, 1) != 0) {
        m_failure = ConnectionMessage();
        return false;
    }
    return true;
}

std::string PgConnection::ConnectionMessage() const
{
    std::string message = m_conn ? FirstLine(PQerrorMessage(m_conn)) : "";
    return message.empty() ? "the connection failed" : message;
}

// Cancellation is asked before each slice and the deadline checked after it. With 250 ms left and
// nothing arriving, the waits last about 100, 100 and 50 ms. True means only that poll reported
// something, which may be an error on the socket; the libpq call that follows finds out.
bool PgConnection::WaitFor(Wait what, Clock::time_point deadline, const char* during)
{
    for (;;) {
        if (m_cancelled && m_cancelled()) {
            m_failure = std::string("cancelled while ") + during;
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            m_failure = std::string("no answer from the server within the time-out while ") + during;
            return false;
        }
        // The socket is asked for on each round, since libpq may change it while connecting, for
        // instance when it tries another address.
        pollfd descriptor{PQsocket(m_conn), static_cast<short>(what == Wait::Read ? POLLIN : POLLOUT), 0};
        if (descriptor.fd < 0) {
            m_failure = ConnectionMessage();
            return false;
        }
        const int ready = ::poll(&descriptor, 1, static_cast<int>(std::min(left, kSlice).count()));
        // Zero is a slice that ran out and a negative value an interrupted or failed poll; both go
        // round again, and the deadline ends the loop.
        if (ready > 0)
            return true;
    }
}

// PQflush gives 0 when all is sent, 1 when data is left and -1 on failure.
bool PgConnection::Flush(Clock::time_point deadline)
{
    for (;;) {
        const int left = PQflush(m_conn);
        if (left == 0)
            return true;
        if (left < 0) {
            m_failure = ConnectionMessage();
            return false;
        }
        if (!WaitFor(Wait::Write, deadline, "sending"))
            return false;
    }
}

// An earlier reason wins over `why`, so "cancelled while sending" is not replaced by a vaguer
// message.
PgResult PgConnection::GiveUp(const std::string& why)
{
    if (m_failure.empty())
        m_failure = why;
    // A connection that gave up waiting is closed: its answer, should one
    // come, belongs to a statement no one waits for.
    PQfinish(m_conn);
    m_conn = nullptr;
    return PgResult(nullptr, m_failure);
}

// Values travel apart from the SQL as text parameters, an empty optional as NULL. `bound` only
// borrows the strings, so `values` must stay unchanged during the call. The protocol used here
// allows one statement a call.
PgResult PgConnection::Execute(const std::string& sql, const Values& values)
{
    if (!m_conn)
        return PgResult(nullptr, m_failure.empty() ? "not connected" : m_failure);
    std::vector<const char*> bound;
    bound.reserve(values.size());
    for (const auto& value : values)
        bound.push_back(value ? value->c_str() : nullptr);
    if (!PQsendQueryParams(m_conn, sql.c_str(), static_cast<int>(bound.size()), nullptr, bound.data(), nullptr,
                           nullptr, 0))
        return GiveUp(ConnectionMessage());
    return Answer();
}

// Takes several statements separated by semicolons, but no parameters. The server runs them as one
// transaction unless the text has transaction commands of its own.
PgResult PgConnection::Script(const std::string& sql)
{
    if (!m_conn)
        return PgResult(nullptr, m_failure.empty() ? "not connected" : m_failure);
    if (!PQsendQuery(m_conn, sql.c_str()))
        return GiveUp(ConnectionMessage());
    return Answer();
}

PgResult PgConnection::Answer()
{
    // The grace on top of the server's own time-out lets its error arrive first, which leaves the
    // connection usable; passing this deadline closes it.
    const auto deadline = Clock::now() + m_session.statementTimeout + kAnswerGrace;
    if (!Flush(deadline))
        return GiveUp(m_failure);
    // One statement gives one result, then the null that ends the list;
    // each is waited for without blocking, so that the deadline holds.
    pg_result* result = nullptr;
    for (;;) {
        // PQgetResult would block while libpq is still busy, so input is read until a result is
        // complete. A result already held must be cleared on each way out.
        while (PQisBusy(m_conn)) {
            if (!WaitFor(Wait::Read, deadline, "waiting for an answer")) {
                PQclear(result);
                return GiveUp(m_failure);
            }
            if (!PQconsumeInput(m_conn)) {
                PQclear(result);
                return GiveUp(ConnectionMessage());
            }
        }
        // Reading on to the null is required: libpq refuses a new statement until then.
        pg_result* next = PQgetResult(m_conn);
        if (!next)
            break;
        // A script gives one result a statement: the first failure is kept,
        // else the last answer.
        const bool failed = result && PQresultStatus(result) != PGRES_COMMAND_OK &&
                            PQresultStatus(result) != PGRES_TUPLES_OK;
        if (failed) {
            PQclear(next);
        } else {
            PQclear(result);
            result = next;
        }
    }
    // A statement the server refuses comes back as a result and keeps the connection; only a lost
    // connection ends it. The message is copied first, as GiveUp frees the connection that holds
    // it.
    if (PQstatus(m_conn) == CONNECTION_BAD) {
        const std::string why = ConnectionMessage();
        PQclear(result);
        return GiveUp(why);
    }
    return PgResult(result, "");
}

} // namespace vantrel
