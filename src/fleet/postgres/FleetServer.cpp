#include "fleet/FleetServer.h"

#include "fleet/postgres/PgFleetServer.h"
#include "records/ResultsServer.h"

namespace vantrel {

namespace {

// A report reads more than a station writes: it may wait longer, and
// every transaction of its session only reads, whatever its login may do.
PgConnection::Session FleetSession()
{
    return {"vantrel-fleet", std::chrono::seconds(10), std::chrono::seconds(30), true};
}

} // namespace

DatabaseResult<std::unique_ptr<FleetServer>> FleetServer::Connect(const std::string& conninfo)
{
    if (const auto refused = ResultsServer::Refusal(conninfo))
        return {std::nullopt, *refused};
    auto connection = std::make_unique<PgConnection>(conninfo, PgConnection::Cancelled{}, FleetSession());
    if (connection->Broken())
        return {std::nullopt, "results server: " + ResultsServer::Shown(conninfo) + ": " + connection->Failure()};
    return {std::make_unique<PgFleetServer>(std::move(connection)), {}};
}

} // namespace vantrel
