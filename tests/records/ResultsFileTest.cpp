// What results.db's Open does with the file it is given: makes a new one,
// upgrades an empty one, and refuses, naming the file and the cause, what
// it must not change; a refused file is left exactly as it was.
#include "platform/TemporaryDirectory.h"
#include "records/ResultsDatabase.h"
#include "records/SampleRuns.h"
#include "support/FileContents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vantrel {
namespace {

using testing::HasSubstr;
using vantrel::ResultsDatabase;

// A second program's connection to the file, for making files of other
// kinds and holding locks.
class OtherConnection {
public:
    explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &m_db); }
    ~OtherConnection() { sqlite3_close(m_db); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    void Execute(const std::string& sql)
    {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }

    std::string Value(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr);
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

// What a refused open must leave alone: the kind, mode, size and bytes of
// what is at the name, and the names in its folder (no journal left).
std::string Snapshot(const std::filesystem::path& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " [" +
           EntryNames(path.parent_path()) + "] " + (S_ISREG(info.st_mode) ? ReadFileBytes(path) : std::string());
}

class ResultsFileTest : public testing::Test {
protected:
    const TemporaryDirectory m_dir{"vantrel-results"};
    const std::filesystem::path m_path = m_dir / "results.db";
};

TEST_F(ResultsFileTest, ANewFileAndAnEmptyOneAreMadeAtTheNewestVersionInWalMode)
{
    for (const bool emptyFileThere : {false, true}) {
        SCOPED_TRACE(emptyFileThere);
        std::filesystem::remove(m_path);
        if (emptyFileThere)
            WriteFileBytes(m_path, "");
        {
            auto opened = ResultsDatabase::Open(m_path.string());
            ASSERT_TRUE(opened) << opened.error;
        }
        OtherConnection other(m_path.string());
        EXPECT_EQ(other.Value("PRAGMA user_version"), std::to_string(ResultsDatabase::kSchemaVersion));
        EXPECT_EQ(other.Value("PRAGMA journal_mode"), "wal");
        EXPECT_EQ(other.Value("SELECT group_concat(name) FROM (SELECT name FROM sqlite_schema WHERE type = 'table' "
                              "ORDER BY name)"),
                  "limits,runs,trials");
    }
}

// Stations side by side share one results.db in their line's folder, and
// on the first day all of them make it at once: SQLite refused all but one
// of the changes to write-ahead logging at once, without waiting, and that
// station kept no run. Processes, as stations are, let go at one moment;
// a new file each round, as the race is over once the file is made.
TEST_F(ResultsFileTest, StationsOpeningANewFileAtTheSameMomentAllGetIt)
{
    constexpr int kStations = 8;
    constexpr int kRounds = 25;
    int refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::filesystem::path path = m_dir / ("results-" + std::to_string(round) + ".db");
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> stations;
        for (int i = 0; i < kStations; ++i) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(start[1]);
                char go;
                // The parent closes its end: every station reads the end of the pipe at once.
                (void)!::read(start[0], &go, 1);
                ::_exit(ResultsDatabase::Open(path.string()) ? 0 : 1);
            }
            stations.push_back(pid);
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t pid : stations) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            refused += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
    EXPECT_EQ(refused, 0) << "of " << kStations * kRounds << " opens";
}

TEST_F(ResultsFileTest, FilesItMustNotChangeAreRefusedAndLeftAsTheyWere)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"directory", [](const auto& path) { std::filesystem::create_directory(path); },
         "a directory, not a regular file"},
        // Opened by SQLite, a FIFO without a writer would hold the open.
        {"FIFO", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "a FIFO, not a regular file"},
        {"random bytes",
         [](const auto& path) {
             std::string bytes;
             for (int i = 0; i < 8192; ++i)
                 bytes += static_cast<char>((i * 2654435761u) >> 13);
             WriteFileBytes(path, bytes);
         },
         "file is not a database"},
        // Left in its rollback journal mode: switching it to WAL would change its header.
        {"newer station",
         [](const auto& path) {
             OtherConnection other(path.string());
             other.Execute("CREATE TABLE runs (id INTEGER, later TEXT); PRAGMA user_version = 99");
         },
         "made by a newer station (schema version 99; this station knows up to 2)"},
        {"another program's database",
         [](const auto& path) {
             OtherConnection other(path.string());
             other.Execute("CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x')");
         },
         "a database of another program, not a results database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_path);
        c.make(m_path);
        const std::string before = Snapshot(m_path);
        const auto opened = ResultsDatabase::Open(m_path.string());
        EXPECT_FALSE(opened);
        EXPECT_EQ(opened.error, m_path.string() + ": " + c.cause);
        EXPECT_EQ(Snapshot(m_path), before);
    }
}

// A second connection holds the write lock past the (short) time-out.
TEST_F(ResultsFileTest, ADatabaseLockedLongerThanTheTimeOutIsRefusedUnchanged)
{
    ASSERT_TRUE(ResultsDatabase::Open(m_path.string()));
    OtherConnection holder(m_path.string());
    holder.Execute("BEGIN EXCLUSIVE");
    const std::string before = Snapshot(m_path);

    const auto opened = ResultsDatabase::Open(m_path.string(), std::chrono::milliseconds(200));
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.error, m_path.string() + ": database is locked (another program held it for longer than 0.2 s)");
    EXPECT_EQ(Snapshot(m_path), before);

    holder.Execute("COMMIT");
    EXPECT_TRUE(ResultsDatabase::Open(m_path.string(), std::chrono::milliseconds(200)));
}

// A file of version 1, from before the outbox: its runs are kept, and its
// finished ones wait to be sent; one that never ended never will.
TEST_F(ResultsFileTest, AVersion1FileIsUpgradedAndItsFinishedRunsWaitToBeSent)
{
    {
        auto opened = ResultsDatabase::Open(m_path.string());
        ASSERT_TRUE(opened) << opened.error;
        ResultsDatabase& db = **opened.value;
        TestRun done = records_test::FullRun();
        records_test::Store(db, done);
        TestRun open = records_test::FullRun();
        open.runId = "11111111-2222-4333-8444-555555555555";
        open.outcome.reset();
        records_test::Store(db, open);
    }
    {
        // Back to what version 1 made: no outbox column, no index.
        OtherConnection other(m_path.string());
        other.Execute("DROP INDEX runs_unsent; ALTER TABLE runs DROP COLUMN sent_at; PRAGMA user_version = 1");
    }
    auto reopened = ResultsDatabase::Open(m_path.string());
    ASSERT_TRUE(reopened) << reopened.error;
    ResultsDatabase& db = **reopened.value;
    EXPECT_EQ(*db.UnsentCount().value, 1);
    const auto unsent = db.Unsent(10);
    ASSERT_TRUE(unsent) << unsent.error;
    EXPECT_EQ(*unsent.value, std::vector<std::string>{records_test::FullRun().runId});
    EXPECT_EQ(db.MarkSent(records_test::FullRun().runId), std::nullopt);
    EXPECT_EQ(*db.UnsentCount().value, 0);
    EXPECT_EQ(db.Run(records_test::FullRun().runId).value->run, records_test::FullRun());
    OtherConnection other(m_path.string());
    EXPECT_EQ(other.Value("PRAGMA user_version"), "2");
}

// Root may write any file: the open is made by a child that has become the
// unprivileged user nobody, and it sends back the error it got.
TEST_F(ResultsFileTest, AFileThatMayNotBeWrittenIsRefusedUnchanged)
{
    ASSERT_TRUE(ResultsDatabase::Open(m_path.string()));
    std::filesystem::permissions(m_path, std::filesystem::perms(0444));
    std::filesystem::permissions(m_dir.Path(), std::filesystem::perms(0777));
    const std::string before = Snapshot(m_path);

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        const uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(2);
        const auto opened = ResultsDatabase::Open(m_path.string());
        const std::string error = opened.error;
        const bool written = ::write(pipe[1], error.data(), error.size()) == static_cast<ssize_t>(error.size());
        ::_exit(!opened && written ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string error;
    char buffer[512];
    for (ssize_t got = 0; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::filesystem::permissions(m_dir.Path(), std::filesystem::perms(0700));

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the open did not fail: " << error;
    EXPECT_EQ(error, m_path.string() + ": Permission denied");
    EXPECT_EQ(Snapshot(m_path), before);
}

} // namespace

} // namespace vantrel
