#pragma once
// FleetServer on libpq: one connection, each query through PQexecParams
// with its values bound as text. The fleet's own small use of libpq, kept
// apart so that it can give way to the station's PostgreSQL layer.
#include "fleet/FleetServer.h"

#include <libpq-fe.h>

#include <memory>

namespace vantrel {

class LibpqFleetServer : public FleetServer {
public:
    // Takes the connection, which is open.
    explicit LibpqFleetServer(PGconn* connection);

    DatabaseResult<QueryRows> Query(const std::string& sql, const std::vector<std::string>& parameters) override;

    // libpq's message without its line end.
    static std::string MessageOf(const char* message);

private:
    struct Closer {
        void operator()(PGconn* connection) const { PQfinish(connection); }
    };
    std::unique_ptr<PGconn, Closer> m_connection;
};

} // namespace vantrel
