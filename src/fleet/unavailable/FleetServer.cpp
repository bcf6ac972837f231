#include "fleet/FleetServer.h"

namespace vantrel {

// Built without libpq (the Windows build): no results server can be read.
std::optional<std::string> FleetServer::RefusalOf(const std::string&)
{
    return std::nullopt;
}

DatabaseResult<std::unique_ptr<FleetServer>> FleetServer::Connect(const std::string&)
{
    return {std::nullopt, "The results server is not available in this build (it has no libpq)."};
}

} // namespace vantrel
