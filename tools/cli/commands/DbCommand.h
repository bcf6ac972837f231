#pragma once
// "db init --db CONNINFO": makes the line's results server ready: the
// schema `vantrel` with its tables, views, row-level security and the
// heartbeat function, and the roles vantrel_station and vantrel_report;
// brings an older schema up to this station's version. Run again, it
// changes nothing. Needs a login that may create schemas and roles (the
// database's owner with CREATEROLE, or a superuser).
// Exit status 0 when the schema is ready, 1 when the server refused or
// could not be reached, 2 for wrong usage (a password in CONNINFO among it).
#include <CLI/CLI.hpp>

#include <string>

namespace vantrel {

class DbCommand {
public:
    explicit DbCommand(CLI::App& app);

private:
    void Init() const;

    std::string m_server;
};

} // namespace vantrel
