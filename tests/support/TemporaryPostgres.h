#pragma once
// A throw-away PostgreSQL server for one test: initdb and pg_ctl in a
// temporary folder, listening on a Unix socket in that folder and on
// 127.0.0.1 at a free port, with one database `vantrel`; stopped and
// removed with the object. Never a system service. initdb refuses root, so
// under root the server's programs run as the `postgres` user (runuser),
// the folder handed to it.
//
// The superuser `postgres` connects through the socket without a password
// (the folder admits its owner alone); a connection over TCP needs a
// password (SCRAM). Schema files and SQL go in through psql.
#include "platform/TemporaryDirectory.h"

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
    // A libpq URI for `user` on the database through the socket:
    // postgresql://USER@/vantrel?host=FOLDER&port=PORT
    std::string Uri(const std::string& user = kSuperuser) const;

    // The SQL run by the superuser (psql, stopping at the first error);
    // what it printed, unaligned and without headers. Throws
    // std::runtime_error with psql's output when it fails.
    std::string Psql(const std::string& sql) const;
    void LoadFile(const std::filesystem::path& file) const;

    // The server stopped (fast: sessions ended) and started again on the
    // same port and data.
    void Stop();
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
