#pragma once
// A results server's connection string as the operator gives it: a libpq
// URI (postgresql://station3@db.line3:5432/vantrel?sslmode=verify-full), a
// key=value list, or service=NAME (a libpq service file). Read by libpq's
// own parser, never by hand.
//
// A password is never taken from it: it would end up in Config.ini, on a
// command line others can list, in shell histories. It belongs in
// ~/.pgpass (or the file PGPASSFILE names) or in the service file
// (PGSERVICEFILE). The string is never shown as given either: Shown gives
// the host, port, database and user alone.
#include <optional>
#include <string>

namespace vantrel {

class ConnectionText {
public:
    // Why the string may not be used: it holds a password, libpq cannot
    // read it, or it is empty. None when it may. The reason never repeats the string.
    static std::optional<std::string> Refusal(const std::string& conninfo);
    static bool HoldsPassword(const std::string& conninfo);
    // "service=line3", "station3@db.line3:5432/vantrel", or
    // "the default server" when the string names nothing.
    static std::string Shown(const std::string& conninfo);
};

} // namespace vantrel
