#pragma once
// A throw-away PostgreSQL server for a test: initdb and pg_ctl in a fresh
// temporary folder, listening on a Unix socket in that folder and on
// 127.0.0.1 at a free port, stopped and removed when the object goes. Never
// a system service.
//
// initdb refuses to run as root: as root the server's programs run as the
// `postgres` user (runuser), in a folder given to that user.
//
// Authentication: the socket trusts its local users (the test is the
// server's administrator there, as `postgres`); TCP asks for a password
// (SCRAM), so a login with a wrong password, or none, is refused there.
#include "platform/Process.h"
#include "records/postgres/PgConnection.h"
#include "support/ProgramRun.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <pwd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {

class PostgresServer {
public:
    static constexpr const char* kDatabase = "vantrel";
    static constexpr const char* kAdmin = "postgres";

    PostgresServer() : m_port(FreePort())
    {
        char pattern[] = "/tmp/vantrel-pg-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("no temporary folder for the server");
        m_folder = pattern;
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (!user || ::chown(m_folder.c_str(), user->pw_uid, user->pw_gid) != 0)
                throw std::runtime_error("the temporary folder cannot be given to the postgres user");
        }
        Run("initdb", {"-D", Data(), "-U", kAdmin, "--auth-local=trust", "--auth-host=scram-sha-256", "-E", "UTF8",
                       "--locale=C.UTF-8"});
        Start();
        Admin("CREATE DATABASE vantrel", "postgres");
    }
    ~PostgresServer()
    {
        Stop("immediate");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // fsync off: a test's data need not survive a power cut, and the tests
    // run quicker without the flushes.
    void Start()
    {
        Run("pg_ctl", {"-D", Data(), "-l", (m_folder / "server.log").string(), "-w", "-t", "60", "-o",
                       "-p " + std::to_string(m_port) + " -k " + m_folder.string() +
                           " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=50",
                       "start"});
        m_running = true;
    }
    // "fast" ends the sessions cleanly; "immediate" kills the server as a
    // crash would (it recovers at the next start).
    void Stop(const std::string& mode = "fast")
    {
        if (!m_running)
            return;
        m_running = false;
        Run("pg_ctl", {"-D", Data(), "-m", mode, "-w", "stop"});
    }

    int Port() const { return m_port; }
    const std::filesystem::path& Folder() const { return m_folder; }
    // Over TCP: the password comes from PGPASSFILE or ~/.pgpass.
    std::string Uri(const std::string& user, int port = 0) const
    {
        return "postgresql://" + user + "@127.0.0.1:" + std::to_string(port ? port : m_port) + "/" + kDatabase;
    }
    // Over the Unix socket, trusted.
    std::string Socket(const std::string& user) const
    {
        return "host=" + m_folder.string() + " port=" + std::to_string(m_port) + " user=" + user +
               " dbname=" + kDatabase;
    }

    // Statements as the administrator; throws when one fails. The rows of
    // the last, each a line of columns joined by '|'.
    std::string Admin(const std::string& sql, const std::string& database = kDatabase) const
    {
        PgConnection connection("host=" + m_folder.string() + " port=" + std::to_string(m_port) + " user=" +
                                    kAdmin + " dbname=" + database,
                                {});
        if (connection.Broken())
            throw std::runtime_error("the test server: " + connection.Failure());
        const PgResult result = connection.Script(sql);
        if (!result.Ok())
            throw std::runtime_error("the test server refused " + sql + ": " + result.Failure());
        return Rows(result);
    }
    // A station's login: a member of vantrel_station (or of `role`) with a
    // password for TCP. Names are the test's own words.
    void CreateLogin(const std::string& name, const std::string& password,
                     const std::string& role = "vantrel_station") const
    {
        Admin("CREATE ROLE " + name + " LOGIN PASSWORD '" + password + "'" +
              (role.empty() ? std::string() : " IN ROLE " + role));
    }

    // What the administrator reads, first column of the first row.
    std::string Value(const std::string& sql) const
    {
        const std::string rows = Admin(sql);
        return rows.substr(0, rows.find('\n'));
    }

    static std::string Rows(const PgResult& result)
    {
        std::string text;
        for (int row = 0; row < result.Rows(); ++row) {
            for (int column = 0; column < result.Columns(); ++column)
                text += (column ? "|" : "") + result.Value(row, column).value_or("");
            text += '\n';
        }
        return text;
    }

private:
    std::string Data() const { return (m_folder / "data").string(); }

    static std::string Bin(const std::string& program)
    {
        // Debian keeps the server's programs out of PATH, by major version.
        std::vector<std::filesystem::path> found;
        std::error_code unknown;
        for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", unknown))
            if (std::filesystem::exists(version.path() / "bin" / program))
                found.push_back(version.path() / "bin" / program);
        if (found.empty())
            return program;
        std::sort(found.begin(), found.end());
        return found.back().string();
    }

    void Run(const std::string& program, const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> words;
        std::string path = Bin(program);
        if (::geteuid() == 0) {
            words = {"runuser", "-u", "postgres", "--", path};
            path = "/usr/sbin/runuser";
        } else {
            words = {program};
        }
        words.insert(words.end(), arguments.begin(), arguments.end());
        Process::Options options;
        options.directory = m_folder;
        const ProgramRun run = RunProgram(path, words, options);
        if (run.status != 0)
            throw std::runtime_error(program + " failed (" + std::to_string(run.status) + "): " + run.output);
    }

    static int FreePort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no free port");
        ::close(s);
        return ntohs(address.sin_port);
    }

    std::filesystem::path m_folder;
    int m_port;
    bool m_running = false;
};

} // namespace vantrel
