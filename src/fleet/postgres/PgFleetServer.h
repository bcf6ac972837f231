#pragma once
// FleetServer on the station's PostgreSQL layer: one PgConnection of the
// fleet's read-only session, each query with its values bound as text.
// What the server refuses comes back as "results server: REASON".
#include "fleet/FleetServer.h"
#include "records/postgres/PgConnection.h"

#include <memory>

namespace vantrel {

class PgFleetServer : public FleetServer {
public:
    // Takes the connection, which is open.
    explicit PgFleetServer(std::unique_ptr<PgConnection> connection);

    DatabaseResult<QueryRows> Query(const std::string& sql, const std::vector<std::string>& parameters) override;

private:
    std::unique_ptr<PgConnection> m_connection;
};

} // namespace vantrel
