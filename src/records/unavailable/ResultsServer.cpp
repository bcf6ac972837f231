#include "records/ResultsServer.h"

namespace vantrel {

// Built without libpq (the Windows build): a station sends nothing, and
// the commands that would say so.
namespace {
const char* const kUnavailable = "The results server is not available in this build.";
}

std::optional<std::string> ResultsServer::Refusal(const std::string&)
{
    return kUnavailable;
}

bool ResultsServer::HoldsPassword(const std::string&)
{
    return false;
}

std::string ResultsServer::Shown(const std::string&)
{
    return "the results server";
}

DatabaseResult<std::unique_ptr<ResultsServer>> ResultsServer::Connect(const std::string&, Cancelled)
{
    return {std::nullopt, kUnavailable};
}

DatabaseResult<SchemaChange> ResultsServer::Prepare(const std::string&)
{
    return {std::nullopt, kUnavailable};
}

int ResultsServer::SchemaVersion()
{
    return 0;
}

} // namespace vantrel
