#include "records/sqlite/SqliteResultsDatabase.h"

#include "platform/RegularFile.h"
#include "records/EscapedText.h"
#include "records/sqlite/RecordRows.h"
#include "records/sqlite/ResultsSchema.h"
#include "records/sqlite/SqliteError.h"
#include "records/sqlite/SqliteTransaction.h"
#include "records/sqlite/YieldQuery.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace vantrel {

namespace {

// The short form of a run id that a list shows.
constexpr std::size_t kLeastPrefixDigits = 8;

} // namespace

DatabaseResult<std::unique_ptr<ResultsDatabase>> SqliteResultsDatabase::Open(const std::string& path,
                                                                            std::chrono::milliseconds busyTimeout)
{
    if (auto refused = RefusedFile(path))
        return {std::nullopt, *refused};
    try {
        auto connection = std::make_unique<SqliteConnection>(path, busyTimeout);
        ResultsSchema::Prepare(*connection);
        return {std::unique_ptr<ResultsDatabase>(new SqliteResultsDatabase(std::move(connection))), {}};
    } catch (const SqliteError& error) {
        return {std::nullopt, error.what()};
    }
}

SqliteResultsDatabase::SqliteResultsDatabase(std::unique_ptr<SqliteConnection> connection)
    : m_connection(std::move(connection))
{
}

std::optional<std::string> SqliteResultsDatabase::RefusedFile(const std::string& path)
{
    std::error_code unknown;
    if (std::filesystem::status(path, unknown).type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    // Opened without waiting (a FIFO would hold SQLite's open for ever) and
    // refused unless regular; read and write, as SQLite would take it.
    std::string why;
    const int fd = RegularFile::Open(path, O_RDWR, why);
    if (fd < 0)
        return why;
    ::close(fd);
    return std::nullopt;
}

WriteError SqliteResultsDatabase::Write(const std::function<void()>& write)
{
    const std::lock_guard lock(m_mutex);
    try {
        SqliteTransaction transaction(*m_connection);
        write();
        transaction.Commit();
        return std::nullopt;
    } catch (const SqliteError& error) {
        return error.what();
    }
}

template <typename T>
DatabaseResult<T> SqliteResultsDatabase::Read(const std::function<DatabaseResult<T>()>& read)
{
    const std::lock_guard lock(m_mutex);
    try {
        SqliteTransaction transaction(*m_connection, SqliteTransaction::Kind::Read);
        DatabaseResult<T> result = read();
        transaction.Commit();
        return result;
    } catch (const SqliteError& error) {
        return {std::nullopt, error.what()};
    } catch (const std::exception& error) {
        // A JSON column that does not read as JSON: changed by hand.
        return {std::nullopt, Path() + ": " + error.what()};
    }
}

std::string SqliteResultsDatabase::NoRun(const std::string& runId) const
{
    return "No run " + EscapedText(runId) + " in " + Path() + ".";
}

WriteError SqliteResultsDatabase::BeginRun(const TestRun& run)
{
    return Write([&] { RecordRows::InsertRun(*m_connection, run); });
}

WriteError SqliteResultsDatabase::AddTrial(const std::string& runId, const TrialRecord& trial)
{
    bool found = true;
    const WriteError error = Write([&] { found = RecordRows::InsertTrial(*m_connection, runId, trial); });
    return error || found ? error : NoRun(runId);
}

WriteError SqliteResultsDatabase::EndRun(const TestRun& run)
{
    bool found = true;
    const WriteError error = Write([&] { found = RecordRows::EndRun(*m_connection, run); });
    return error || found ? error : NoRun(run.runId);
}

WriteError SqliteResultsDatabase::Batch(const std::function<WriteError()>& writes)
{
    WriteError failed;
    const WriteError error = Write([&] {
        failed = writes();
        // Undoes what the batch wrote before its failure.
        if (failed)
            throw SqliteError(*failed);
    });
    return error;
}

DatabaseResult<std::vector<StoredRun>> SqliteResultsDatabase::Runs(const RunFilter& filter)
{
    return Read<std::vector<StoredRun>>([&]() -> DatabaseResult<std::vector<StoredRun>> {
        return {RecordRows::Runs(*m_connection, filter), {}};
    });
}

DatabaseResult<StoredRun> SqliteResultsDatabase::Run(const std::string& idOrPrefix)
{
    const DatabaseResult<std::string> prefix = CheckedPrefix(idOrPrefix);
    if (!prefix)
        return {std::nullopt, prefix.error};
    return Read<StoredRun>([&] { return OnlyRun(idOrPrefix, *prefix.value); });
}

DatabaseResult<std::string> SqliteResultsDatabase::CheckedPrefix(const std::string& idOrPrefix) const
{
    std::string prefix = idOrPrefix;
    std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool idCharacters =
        std::all_of(prefix.begin(), prefix.end(), [](unsigned char c) { return std::isxdigit(c) || c == '-'; });
    const auto digits = static_cast<std::size_t>(
        std::count_if(prefix.begin(), prefix.end(), [](unsigned char c) { return std::isxdigit(c); }));
    if (!idCharacters || digits < kLeastPrefixDigits)
        return {std::nullopt, EscapedText(idOrPrefix) + " is no run id: give the id, or at least its first " +
                                  std::to_string(kLeastPrefixDigits) + " hex digits."};
    return {prefix, {}};
}

DatabaseResult<StoredRun> SqliteResultsDatabase::OnlyRun(const std::string& idOrPrefix, const std::string& prefix)
{
    std::vector<StoredRun> found = RecordRows::RunsStartingWith(*m_connection, prefix);
    if (found.empty())
        return {std::nullopt, NoRun(idOrPrefix)};
    if (found.size() > 1)
        return {std::nullopt, EscapedText(idOrPrefix) + " names more than one run in " + Path() +
                                  "; give more of the id."};
    RecordRows::ReadDetails(*m_connection, found.front().run);
    return {std::move(found.front()), {}};
}

DatabaseResult<std::vector<YieldGroup>> SqliteResultsDatabase::Yield(YieldBy by)
{
    return Read<std::vector<YieldGroup>>([&]() -> DatabaseResult<std::vector<YieldGroup>> {
        return {YieldQuery::Run(*m_connection, by), {}};
    });
}

DatabaseResult<std::vector<std::string>> SqliteResultsDatabase::Unsent(int limit)
{
    return Read<std::vector<std::string>>([&]() -> DatabaseResult<std::vector<std::string>> {
        return {RecordRows::Unsent(*m_connection, limit), {}};
    });
}

DatabaseResult<int> SqliteResultsDatabase::UnsentCount()
{
    return Read<int>([&]() -> DatabaseResult<int> { return {RecordRows::UnsentCount(*m_connection), {}}; });
}

WriteError SqliteResultsDatabase::MarkSent(const std::string& runId)
{
    bool found = true;
    const WriteError error = Write([&] { found = RecordRows::MarkSent(*m_connection, runId); });
    return error || found ? error : NoRun(runId);
}

} // namespace vantrel
