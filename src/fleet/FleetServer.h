#pragma once
// What the fleet commands ask of the results server: a read-only session
// that answers SQL with bound parameters, row by row as text. The libpq
// form lives in libpq/; a build without libpq (the Windows one) has only a
// Connect that says so (unavailable/).
//
// A connection string is a libpq URI, key=value string or service=NAME. A
// password inside it is refused before any connection is tried: it belongs
// in ~/.pgpass (PGPASSFILE) or a service file (PGSERVICEFILE). No message
// repeats the string.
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
    // Why `conninfo` is refused without trying it (a password inside it, or
    // no connection string at all); none when it may be tried.
    static std::optional<std::string> RefusalOf(const std::string& conninfo);
    // A session on the server that only reads (its transactions read-only,
    // a time-out on each statement), or why there is none.
    static DatabaseResult<std::unique_ptr<FleetServer>> Connect(const std::string& conninfo);
    virtual ~FleetServer() = default;

    // `sql` with $1, $2, ... bound to `parameters` (as text), never pasted in.
    virtual DatabaseResult<QueryRows> Query(const std::string& sql, const std::vector<std::string>& parameters) = 0;
};

} // namespace vantrel
