#pragma once
// One connection to an SQLite file: its statements prepared once and kept,
// its transactions, and the operator's text of a failure ("PATH: cause").
// Failures throw SqliteError. Used by one thread at a time.
#include "records/sqlite/SqliteStatement.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;

namespace vantrel {

class SqliteConnection {
public:
    // A kept statement in use; reset when the lease ends, so that no read
    // stays open (an open read would hold its snapshot of the file).
    class Lease {
    public:
        explicit Lease(SqliteStatement& statement) : m_statement(statement) {}
        ~Lease() { m_statement.Reset(); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SqliteStatement* operator->() const { return &m_statement; }
        SqliteStatement& operator*() const { return m_statement; }

    private:
        SqliteStatement& m_statement;
    };

    // The file at `path` (made when missing), readable and writable;
    // waits up to `busyTimeout` for another program's lock on each call.
    SqliteConnection(const std::string& path, std::chrono::milliseconds busyTimeout);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // SQL of the program's own (schema, pragmas), never with outside text.
    void Execute(std::string_view sql);
    // The kept statement of this SQL text, prepared on first use; the text
    // is a constant of the program and outlives the connection.
    Lease Prepared(std::string_view sql);
    // The single value of a query of the program's own, as text.
    std::string Value(std::string_view sql);
    // Value, where SQLite may refuse at once that another connection holds
    // the file, without waiting for it: tried again for as long as the busy
    // time-out lets a lock be waited for.
    std::string ValueWaitingForLock(std::string_view sql);
    bool InTransaction() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;

    // "PATH: MESSAGE", with the time-out when another program held the lock.
    std::string Failure(int code, const std::string& message) const;
    const std::string& Path() const { return m_path; }

private:
    SqliteStatement::Failure FailureMaker() const;

    std::string m_path;
    std::chrono::milliseconds m_busyTimeout;
    sqlite3* m_db = nullptr;
    // Destroyed before the connection closes (members go in reverse order).
    std::unordered_map<std::string_view, std::unique_ptr<SqliteStatement>> m_statements;
};

} // namespace vantrel
