/*
 * Writes a finished run to the server in one transaction: its row, then its limits and trials,
 * then the commit. An early return leaves the rollback to the transaction's destructor. Heartbeat
 * is a single statement outside this and does not touch m_runRefused.
 */
#include "records/postgres/PostgresResultsServer.h"

#include "records/postgres/PgTransaction.h"
#include "records/postgres/ServerRows.h"

namespace vantrel {

PostgresResultsServer::PostgresResultsServer(std::unique_ptr<PgConnection> connection)
    : m_connection(std::move(connection))
{
}

WriteError PostgresResultsServer::Failed(const PgResult& result)
{
    // SQLSTATE classes 22 (data exception) and 23 (integrity constraint).
    const std::string& state = result.SqlState();
    // A prefix test: 23505 matches, while the empty state of a lost connection does not and clears
    // the flag.
    m_runRefused = state.rfind("22", 0) == 0 || state.rfind("23", 0) == 0;
    return result.Failure();
}

WriteError PostgresResultsServer::Insert(const TestRun& run)
{
    const ServerRows::Insert row = ServerRows::Run(run);
    const PgResult inserted = m_connection->Execute(row.sql, row.values);
    if (!inserted.Ok())
        return Failed(inserted);
    // Already there: its limits and trials came in the same transaction.
    if (inserted.Changed() == 0)
        return std::nullopt;
    // The children follow the run's row because their foreign key and the insert policies look it
    // up.
    std::vector<ServerRows::Insert> children = ServerRows::Limits(run);
    for (ServerRows::Insert& trials : ServerRows::Trials(run))
        children.push_back(std::move(trials));
    for (const ServerRows::Insert& child : children) {
        const PgResult done = m_connection->Execute(child.sql, child.values);
        if (!done.Ok())
            return Failed(done);
    }
    return std::nullopt;
}

WriteError PostgresResultsServer::Send(const TestRun& run)
{
    // Cleared before BEGIN, whose failure returns without passing through Failed; the previous
    // run's refusal would otherwise stick to this one.
    m_runRefused = false;
    PgTransaction transaction(*m_connection);
    if (!transaction.Begun())
        return transaction.Failure();
    if (WriteError failed = Insert(run))
        return failed;
    const PgResult commit = transaction.Commit();
    return commit.Ok() ? std::nullopt : Failed(commit);
}

WriteError PostgresResultsServer::Heartbeat(const StationBeat& beat)
{
    const PgResult done = m_connection->Execute("SELECT vantrel.heartbeat($1, $2, $3, $4, $5)",
                                                {beat.station, beat.state, beat.serial, beat.lastOutcome,
                                                 beat.lastReason});
    return done.Ok() ? std::nullopt : WriteError(done.Failure());
}

} // namespace vantrel
