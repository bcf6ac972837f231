#include "fleet/FleetServer.h"

#include "records/ResultsServer.h"

namespace vantrel {

// Built without libpq (the Windows build): no results server can be read,
// and the refusal says so as it does for the station.
DatabaseResult<std::unique_ptr<FleetServer>> FleetServer::Connect(const std::string& conninfo)
{
    return {std::nullopt, ResultsServer::Refusal(conninfo).value_or(std::string())};
}

} // namespace vantrel
