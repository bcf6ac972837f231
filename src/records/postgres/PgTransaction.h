#pragma once
// Statements kept together or not at all: BEGIN when made, COMMIT by
// Commit, ROLLBACK when the object goes without a commit (a statement
// failed). A commit whose answer never came leaves the outcome unknown to
// the station: the server may have kept it, which is why every write is
// safe to repeat.
#include "records/postgres/PgConnection.h"

namespace vantrel {

class PgTransaction {
public:
    explicit PgTransaction(PgConnection& connection);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

    // Whether BEGIN was done; Failure says why not.
    bool Begun() const { return m_begin.Ok(); }
    const std::string& Failure() const { return m_begin.Failure(); }
    PgResult Commit();

private:
    PgConnection& m_connection;
    PgResult m_begin;
    bool m_done = false;
};

} // namespace vantrel
