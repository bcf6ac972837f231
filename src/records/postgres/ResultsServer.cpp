/*
 * Ties the ResultsServer entry points to the PostgreSQL classes. Connect and Prepare both put the
 * connection text through its refusal check before a connection is made from it, and add its shown
 * form to later errors, so that the operator can tell which server failed.
 */
#include "records/ResultsServer.h"

#include "records/postgres/ConnectionText.h"
#include "records/postgres/PgConnection.h"
#include "records/postgres/PostgresResultsServer.h"
#include "records/postgres/ServerSchema.h"

namespace vantrel {

std::optional<std::string> ResultsServer::Refusal(const std::string& conninfo)
{
    return ConnectionText::Refusal(conninfo);
}

bool ResultsServer::HoldsPassword(const std::string& conninfo)
{
    return ConnectionText::HoldsPassword(conninfo);
}

std::string ResultsServer::Shown(const std::string& conninfo)
{
    return ConnectionText::Shown(conninfo);
}

DatabaseResult<std::unique_ptr<ResultsServer>> ResultsServer::Connect(const std::string& conninfo,
                                                                      Cancelled cancelled)
{
    if (auto refused = ConnectionText::Refusal(conninfo))
        return {std::nullopt, *refused};
    auto connection = std::make_unique<PgConnection>(conninfo, std::move(cancelled));
    // The failed connect is read from Broken, so this check comes before the connection is handed
    // on.
    if (connection->Broken())
        return {std::nullopt, Shown(conninfo) + ": " + connection->Failure()};
    return {std::unique_ptr<ResultsServer>(new PostgresResultsServer(std::move(connection))), {}};
}

DatabaseResult<SchemaChange> ResultsServer::Prepare(const std::string& conninfo)
{
    if (auto refused = ConnectionText::Refusal(conninfo))
        return {std::nullopt, *refused};
    // Lives for this call alone, with no cancellation callback to end its waits early.
    PgConnection connection(conninfo, {});
    if (connection.Broken())
        return {std::nullopt, Shown(conninfo) + ": " + connection.Failure()};
    DatabaseResult<SchemaChange> change = ServerSchema::Prepare(connection);
    // A failed statement's text does not name the server, so it is added here.
    if (!change)
        change.error = Shown(conninfo) + ": " + change.error;
    return change;
}

int ResultsServer::SchemaVersion()
{
    return ServerSchema::Newest();
}

} // namespace vantrel
