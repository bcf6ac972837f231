/*
 * Builds a PostgreSQL cluster in a temporary folder, starts it on a port found free and makes the
 * test's database. The order is fixed: the folder's owner, initdb, then port, settings and start
 * together for each try, and last the database. initdb and pg_ctl go through RunServerProgram,
 * which changes the user under root and turns a failure into an exception with the log. SQL goes
 * through Admin over the Unix socket, while LoadFile leaves whole scripts to psql. m_running tells
 * Stop whether there is a server to end.
 */
#include "support/TemporaryPostgres.h"

#include "records/postgres/PgConnection.h"
#include "support/FileContents.h"
#include "support/ProgramRun.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace vantrel {

namespace {

// The cluster's files: data/ for the server, the socket and log beside it.
std::filesystem::path DataOf(const std::filesystem::path& folder)
{
    return folder / "data";
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

std::string ServerProgram(const std::string& name)
{
    return std::string(VANTREL_PG_BINDIR) + "/" + name;
}

// Where the log already says why a start failed.
constexpr int kStartTries = 3;

} // namespace

TemporaryPostgres::TemporaryPostgres() : m_folder("vantrel-pg")
{
    // Comes before initdb, which already runs as that user and has to create data/ inside the
    // folder.
    if (RunningAsRoot()) {
        const passwd* account = ::getpwnam(kSuperuser);
        if (!account || ::chown(m_folder.Path().c_str(), account->pw_uid, account->pw_gid) != 0)
            throw std::runtime_error("as root the server runs as the user postgres, which cannot have " +
                                     m_folder.Path().string());
    }
    // The fixed encoding and locale keep sorting and text handling independent of the machine's
    // own locale.
    RunServerProgram("initdb", {"-D", DataOf(m_folder.Path()).string(), "-U", kSuperuser, "-E", "UTF8", "--locale=C.UTF-8",
                                "--auth-local=trust", "--auth-host=scram-sha-256", "--no-sync"});
    // A port found free may be taken before the server binds it: another try
    // with another port.
    for (int attempt = 1;; ++attempt) {
        m_port = FreePort();
        Configure();
        try {
            Start();
            break;
        } catch (const std::runtime_error&) {
            // A failed start of any kind is tried again; the third failure goes to the caller.
            if (attempt == kStartTries)
                throw;
        }
    }
    // Connects to `postgres`, which initdb makes, because kDatabase does not exist yet.
    Admin(std::string("CREATE DATABASE ") + kDatabase, "postgres");
}

TemporaryPostgres::~TemporaryPostgres()
{
    // An exception leaving a destructor would end the whole test program. m_folder is destroyed
    // after this body, so the stop comes before the files go.
    try {
        Stop("immediate");
    } catch (const std::runtime_error&) {
        // The folder goes with the object all the same; the server, without
        // its files, has nothing left to serve.
    }
}

std::string TemporaryPostgres::Socket(const std::string& user, const std::string& database) const
{
    // libpq takes a host that starts with a slash as a socket directory; the port is still needed,
    // as it is part of the socket file's name.
    return "host=" + m_folder.Path().string() + " port=" + std::to_string(m_port) + " user=" + user +
           " dbname=" + database;
}

std::string TemporaryPostgres::Uri(const std::string& user, int port) const
{
    return "postgresql://" + user + "@127.0.0.1:" + std::to_string(port ? port : m_port) + "/" + kDatabase;
}

std::string TemporaryPostgres::Admin(const std::string& sql, const std::string& database) const
{
    // Each call has a connection of its own, so session settings and temporary tables do not carry
    // over to the next call.
    PgConnection connection(Socket(kSuperuser, database), {});
    if (connection.Broken())
        throw std::runtime_error("the test server: " + connection.Failure());
    const PgResult result = connection.Script(sql);
    if (!result.Ok())
        throw std::runtime_error("the test server refused " + sql + ": " + result.Failure());
    return Rows(result);
}

std::string TemporaryPostgres::Value(const std::string& sql) const
{
    const std::string rows = Admin(sql);
    // Rows "7\n8\n" give "7". Without rows find returns npos, and substr gives the empty text.
    return rows.substr(0, rows.find('\n'));
}

std::string TemporaryPostgres::Rows(const PgResult& result)
{
    std::string text;
    for (int row = 0; row < result.Rows(); ++row) {
        // A row of 1, NULL and a becomes "1||a", so NULL and an empty string look the same here.
        for (int column = 0; column < result.Columns(); ++column)
            text += (column ? "|" : "") + result.Value(row, column).value_or("");
        text += '\n';
    }
    return text;
}

void TemporaryPostgres::CreateLogin(const std::string& name, const std::string& password,
                                    const std::string& role) const
{
    // The server refuses IN ROLE for a role that does not exist, so whatever creates `role` has to
    // run first.
    Admin("CREATE ROLE " + name + " LOGIN PASSWORD '" + password + "'" +
          (role.empty() ? std::string() : " IN ROLE " + role));
}

void TemporaryPostgres::LoadFile(const std::filesystem::path& file) const
{
    // Without ON_ERROR_STOP psql goes on after a failed statement and still exits with 0, so the
    // status check below would miss it. -X keeps the user's own psqlrc out.
    const ProgramRun run = RunProgram(ServerProgram("psql"),
                                      {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", m_folder.Path().string(), "-p",
                                       std::to_string(m_port), "-U", kSuperuser, "-d", kDatabase, "-f", file.string()});
    if (run.status != 0)
        throw std::runtime_error("psql -f " + file.string() + " failed: " + run.output);
}

void TemporaryPostgres::Stop(const std::string& mode)
{
    if (!m_running)
        return;
    // Cleared before pg_ctl runs, so the destructor does not repeat a stop that failed.
    m_running = false;
    RunServerProgram("pg_ctl", {"-D", DataOf(m_folder.Path()).string(), "-m", mode, "-w", "stop"});
}

void TemporaryPostgres::Start()
{
    // -w returns once the server takes connections, or fails after 60 seconds, so a caller can
    // connect right after. -l names the file that Log reads.
    RunServerProgram("pg_ctl", {"-D", DataOf(m_folder.Path()).string(), "-l", (m_folder / "server.log").string(), "-w",
                                "-t", "60", "start"});
    m_running = true;
}

void TemporaryPostgres::RunServerProgram(const std::string& name, const std::vector<std::string>& arguments) const
{
    std::vector<std::string> words;
    std::string program = ServerProgram(name);
    if (RunningAsRoot()) {
        // The first word is the program's own name, argv[0]. "--" ends runuser's options, so that
        // a -D after it reaches the server's program.
        words = {"runuser", "-u", kSuperuser, "--", program};
        program = "/usr/sbin/runuser";
    } else {
        words = {program};
    }
    words.insert(words.end(), arguments.begin(), arguments.end());
    Process::Options options;
    options.directory = m_folder.Path(); // the server's user may not enter the test's own folder
    const ProgramRun run = RunProgram(program, words, options);
    if (run.status != 0)
        throw std::runtime_error(name + " failed (" + std::to_string(run.status) + "): " + run.output + Log());
}

void TemporaryPostgres::Configure() const
{
    // Appended: the last setting of a name wins. A test's server keeps
    // nothing worth a disk flush; but a commit is written before it is
    // answered (synchronous_commit stays on), so that a server killed by
    // `stop -m immediate` keeps every commit it acknowledged, as a real
    // one does.
    std::ofstream conf(DataOf(m_folder.Path()) / "postgresql.conf", std::ios::app);
    // The leading newline keeps the block off an unfinished last line. Each try appends another
    // block, so after three tries the third port counts.
    conf << "\n# TemporaryPostgres\nlisten_addresses = '127.0.0.1'\nport = " << m_port
         << "\nunix_socket_directories = '" << m_folder.Path().string()
         << "'\nfsync = off\nfull_page_writes = off\nshared_buffers = 16MB\n"
            "max_connections = 50\n";
    if (!conf)
        throw std::runtime_error("cannot write the server's postgresql.conf");
}

std::string TemporaryPostgres::Log() const
{
    const std::string log = ReadFileBytes(m_folder / "server.log");
    return log.empty() ? std::string() : "\nserver log:\n" + log;
}

int TemporaryPostgres::FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in `address` is still 0, which lets the kernel choose a free one; getsockname then
    // reads back which it was.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    ::close(fd);
    // The port is in network byte order: 40000 (0x9C40) would read as 16540 (0x409C) on a
    // little-endian machine.
    return ntohs(address.sin_port);
}

} // namespace vantrel
