#include "records/sqlite/SqliteTransaction.h"

#include "records/sqlite/SqliteError.h"

namespace vantrel {

SqliteTransaction::SqliteTransaction(SqliteConnection& connection, Kind kind)
    : m_connection(connection), m_nested(connection.InTransaction())
{
    if (m_nested)
        m_connection.Execute("SAVEPOINT nested");
    else
        m_connection.Execute(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}

SqliteTransaction::~SqliteTransaction()
{
    if (m_done)
        return;
    try {
        m_connection.Execute(m_nested ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
    } catch (const SqliteError&) {
        // SQLite has rolled back by itself after some failures (a full
        // disk); nothing is left to undo.
    }
}

void SqliteTransaction::Commit()
{
    m_connection.Execute(m_nested ? "RELEASE nested" : "COMMIT");
    m_done = true;
}

} // namespace vantrel
