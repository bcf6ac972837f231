#pragma once
// Writes that are kept together or not at all: committed by Commit, undone
// when the object goes without it (a write threw). Outside a transaction a
// write transaction takes the write lock at once (BEGIN IMMEDIATE), so that
// a wait for another writer happens at the start, under the busy time-out,
// and not half-way; inside one it nests as a savepoint. A read transaction
// gives its reads one snapshot of the file and locks out no writer.
#include "records/sqlite/SqliteConnection.h"

namespace vantrel {

class SqliteTransaction {
public:
    enum class Kind { Write, Read };

    explicit SqliteTransaction(SqliteConnection& connection, Kind kind = Kind::Write);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void Commit();

private:
    SqliteConnection& m_connection;
    bool m_nested;
    bool m_done = false;
};

} // namespace vantrel
