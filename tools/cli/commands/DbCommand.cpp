/*
 * Registers "db init" and runs it: the connection string is judged first, then the server is
 * prepared, and the version change that comes back picks one of three messages.
 */
#include "DbCommand.h"

#include "UsageError.h"
#include "records/ResultsServer.h"

#include <iostream>

namespace vantrel {

DbCommand::DbCommand(CLI::App& app)
{
    CLI::App* db = app.add_subcommand("db", "the line's results server (PostgreSQL)");
    db->require_subcommand(1);
    CLI::App* init = db->add_subcommand("init", "create or upgrade the server's schema and roles");
    init->add_option("--db", m_server,
                     "the server: a libpq URI (postgresql://USER@HOST:PORT/DATABASE?sslmode=verify-full), "
                     "key=value list or service=NAME; the password goes in ~/.pgpass or the service file")
        ->required();
    init->callback([this] { Init(); });
}

void DbCommand::Init() const
{
    if (const auto refused = ResultsServer::Refusal(m_server))
        RefuseUsage("db init", *refused);
    const DatabaseResult<SchemaChange> change = ResultsServer::Prepare(m_server);
    if (!change) {
        std::cerr << "db init: " << change.error << '\n';
        throw CLI::RuntimeError(1);
    }
    const std::string server = ResultsServer::Shown(m_server);
    // Equal versions mean that nothing was changed, and 0 as the old version that there was no
    // schema before. So 3 to 3 prints "nothing to do", 0 to 3 prints "schema version 3 made", and
    // 2 to 3 prints "schema version 2 brought to 3".
    if (change.value->from == change.value->to)
        std::cout << "db init: " << server << " has schema version " << change.value->to << "; nothing to do\n";
    else if (change.value->from == 0)
        std::cout << "db init: " << server << ": schema version " << change.value->to << " made\n";
    else
        std::cout << "db init: " << server << ": schema version " << change.value->from << " brought to "
                  << change.value->to << '\n';
}

} // namespace vantrel
