#pragma once
// What the fleet commands ask of the results server: a read-only session
// that answers SQL with bound parameters, row by row as text. Its form on
// the station's PostgreSQL layer (PgConnection) lives in postgres/; a build
// without libpq (the Windows one) has only a Connect that says so
// (unavailable/).
//
// A connection string is what ResultsServer::Refusal lets through (a libpq
// URI, key=value string or service=NAME, no password in it), checked
// before any connection is tried. No message repeats the string.
#include "records/ResultsDatabase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// One answer: its rows, each value as the server's text, none for NULL.
struct QueryRows {
    std::vector<std::vector<std::optional<std::string>>> rows;
};

class FleetServer {
public:
    // A session on the server that only reads (its transactions read-only,
    // 10 s to connect, 30 s for each statement), or why there is none: the
    // refusal of ResultsServer::Refusal, or "results server: SERVER: REASON".
    static DatabaseResult<std::unique_ptr<FleetServer>> Connect(const std::string& conninfo);
    virtual ~FleetServer() = default;

    // `sql` with $1, $2, ... bound to `parameters` (as text), never pasted in.
    virtual DatabaseResult<QueryRows> Query(const std::string& sql, const std::vector<std::string>& parameters) = 0;
};

} // namespace vantrel
