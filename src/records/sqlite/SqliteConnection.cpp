/*
 * Owns one SQLite handle and runs SQL on it: Execute for text without results, Prepared for
 * statements kept for reuse, Value for a single result. Failed calls become SqliteError, with a
 * text made by Failure that names the file.
 */
#include "records/sqlite/SqliteConnection.h"

#include "records/sqlite/SqliteError.h"
#include "stats/NumberText.h"

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace vantrel {

SqliteConnection::SqliteConnection(const std::string& path, std::chrono::milliseconds busyTimeout)
    : m_path(path), m_busyTimeout(busyTimeout)
{
    const int code = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. The message belongs to it, so it
        // is copied before the close.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        sqlite3_close_v2(m_db);
        throw SqliteError(Failure(code, message));
    }
    sqlite3_busy_timeout(m_db, static_cast<int>(busyTimeout.count()));
    // A write-protected file is opened for reading without a word.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        // A constructor that throws gets no destructor call, so the handle is closed here.
        sqlite3_close_v2(m_db);
        throw SqliteError(m_path + ": the file may not be written");
    }
}

SqliteConnection::~SqliteConnection()
{
    // The kept statements go before the handle they were prepared on.
    m_statements.clear();
    sqlite3_close_v2(m_db);
}

void SqliteConnection::Execute(std::string_view sql)
{
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string text(sql);
    char* message = nullptr;
    const int code = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        const std::string why = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw SqliteError(Failure(code, why));
    }
}

SqliteConnection::Lease SqliteConnection::Prepared(std::string_view sql)
{
    // Equal SQL shares one statement. If preparing throws, the entry stays empty and the next call
    // tries again.
    std::unique_ptr<SqliteStatement>& statement = m_statements[sql];
    if (!statement)
        statement = std::make_unique<SqliteStatement>(m_db, sql, FailureMaker());
    return Lease(*statement);
}

std::string SqliteConnection::Value(std::string_view sql)
{
    SqliteStatement statement(m_db, sql, FailureMaker());
    return statement.Step() ? statement.Text(0) : std::string();
}

std::string SqliteConnection::ValueWaitingForLock(std::string_view sql)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + m_busyTimeout;
    int lastCode = SQLITE_OK;
    // SqliteError is caught without its code, so the code is noted here for the test below.
    const SqliteStatement::Failure noteCode = [this, &lastCode](int code, const std::string& message) {
        lastCode = code;
        return Failure(code, message);
    };
    // Pauses run 1, 2, 4, 8, 16, 32 and then 50 ms.
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
        try {
            SqliteStatement statement(m_db, sql, noteCode);
            return statement.Step() ? statement.Text(0) : std::string();
        } catch (const SqliteError&) {
            // The low byte is the primary code: SQLITE_BUSY_RECOVERY, 261, gives 5, SQLITE_BUSY.
            // Other errors are thrown at once.
            if ((lastCode & 0xff) != SQLITE_BUSY || Clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(pause);
    }
}

bool SqliteConnection::InTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

// Counts the rows of the latest INSERT, UPDATE or DELETE, so it must be read before another one
// runs.
int SqliteConnection::Changes() const
{
    return sqlite3_changes(m_db);
}

std::string SqliteConnection::Failure(int code, const std::string& message) const
{
    std::string text = m_path + ": " + message;
    // Divided as a double, 2500 ms gives 2.5 s, not 2.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        text += " (another program held it for longer than " +
                NumberText::Shortest(static_cast<double>(m_busyTimeout.count()) / 1000) + " s)";
    return text;
}

SqliteStatement::Failure SqliteConnection::FailureMaker() const
{
    // Captures this, so the connection must outlive its statements.
    return [this](int code, const std::string& message) { return Failure(code, message); };
}

} // namespace vantrel
