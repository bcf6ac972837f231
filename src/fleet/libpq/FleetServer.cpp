#include "fleet/FleetServer.h"

#include "fleet/libpq/LibpqFleetServer.h"

#include <libpq-fe.h>

#include <array>
#include <cstring>

namespace vantrel {

namespace {

// libpq's own defaults wait for ever; a report waits this long for a
// connection, and each statement this long for its answer.
constexpr const char* kConnectTimeoutSeconds = "10";
constexpr const char* kSessionOptions = "-c default_transaction_read_only=on -c statement_timeout=30000";

struct OptionsFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

} // namespace

std::optional<std::string> FleetServer::RefusalOf(const std::string& conninfo)
{
    if (conninfo.empty())
        return "no connection string: give a libpq URI (postgresql://USER@HOST/DB), key=value pairs or service=NAME";
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, OptionsFree> options(PQconninfoParse(conninfo.c_str(), &error));
    if (!options) {
        // libpq's reason may quote any part of the string, a password among them.
        PQfreemem(error);
        return "not a libpq connection string (a URI postgresql://USER@HOST/DB, key=value pairs or service=NAME)";
    }
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option)
        if (std::strcmp(option->keyword, "password") == 0 && option->val)
            return "the connection string holds a password, which is refused: put it in ~/.pgpass (or the file "
                   "PGPASSFILE names) or in a service file (PGSERVICEFILE) and name the service with service=NAME";
    return std::nullopt;
}

DatabaseResult<std::unique_ptr<FleetServer>> FleetServer::Connect(const std::string& conninfo)
{
    if (const auto refusal = RefusalOf(conninfo))
        return {std::nullopt, *refusal};
    // The caller's string comes last and is expanded in place: what it sets
    // itself wins over the defaults before it.
    const std::array<const char*, 5> keywords = {"connect_timeout", "options", "application_name", "dbname", nullptr};
    const std::array<const char*, 5> values = {kConnectTimeoutSeconds, kSessionOptions, "vantrel-fleet",
                                               conninfo.c_str(), nullptr};
    PGconn* connection = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!connection)
        return {std::nullopt, "results server: out of memory"};
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string reason = LibpqFleetServer::MessageOf(PQerrorMessage(connection));
        PQfinish(connection);
        return {std::nullopt, "results server: " + reason};
    }
    return {std::make_unique<LibpqFleetServer>(connection), {}};
}

} // namespace vantrel
