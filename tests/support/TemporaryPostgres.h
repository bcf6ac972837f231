#pragma once
// A throw-away PostgreSQL server for one test: initdb and pg_ctl in a
// temporary folder, listening on a Unix socket in that folder and on
// 127.0.0.1 at a free port, with one database `vantrel`; stopped and
// removed with the object. Never a system service. initdb refuses root, so
// under root the server's programs run as the `postgres` user (runuser),
// the folder handed to it.
//
// Authentication: the socket trusts its local users (the test is the
// server's superuser `postgres` there; the folder admits its owner alone);
// TCP asks for a password (SCRAM), so a login with a wrong password, or
// none, is refused there.
#include "platform/TemporaryDirectory.h"
#include "records/postgres/PgResult.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

class TemporaryPostgres {
public:
    static constexpr const char* kSuperuser = "postgres";
    static constexpr const char* kDatabase = "vantrel";

    // Started, with the database made. Throws std::runtime_error with the
    // server's log when it cannot start.
    TemporaryPostgres();
    ~TemporaryPostgres();
    TemporaryPostgres(const TemporaryPostgres&) = delete;
    TemporaryPostgres& operator=(const TemporaryPostgres&) = delete;

    const std::filesystem::path& SocketDirectory() const { return m_folder.Path(); }
    int Port() const { return m_port; }
    // `user` on `database` through the socket, trusted:
    // host=FOLDER port=PORT user=USER dbname=vantrel
    std::string Socket(const std::string& user = kSuperuser, const std::string& database = kDatabase) const;
    // `user` over TCP, the password from PGPASSFILE or ~/.pgpass:
    // postgresql://USER@127.0.0.1:PORT/vantrel, at another port (a stand-in
    // of the test's own) when one is given.
    std::string Uri(const std::string& user, int port = 0) const;

    // Statements run by the superuser on `database`; the rows of the last,
    // each a line of its columns joined by '|' (NULL as nothing). Throws
    // std::runtime_error when one fails.
    std::string Admin(const std::string& sql, const std::string& database = kDatabase) const;
    // The first column of the first row.
    std::string Value(const std::string& sql) const;
    static std::string Rows(const PgResult& result);
    // A login that is a member of `role` (none when empty), with a password
    // for TCP. Names are the test's own words.
    void CreateLogin(const std::string& name, const std::string& password,
                     const std::string& role = "vantrel_station") const;
    // A file of SQL and psql's own commands, run by psql as the superuser,
    // stopping at the first error.
    void LoadFile(const std::filesystem::path& file) const;

    // "fast" ends the sessions cleanly; "immediate" kills the server as a
    // crash would (it recovers at the next start).
    void Stop(const std::string& mode = "fast");
    // Again on the same port and data.
    void Start();

private:
    // The server's own program `name` run to its end, as the postgres user
    // under root; throws with its output and the log when it fails.
    void RunServerProgram(const std::string& name, const std::vector<std::string>& arguments) const;
    void Configure() const;
    std::string Log() const;
    static int FreePort();

    TemporaryDirectory m_folder;
    int m_port = 0;
    bool m_running = false;
};

} // namespace vantrel
