#pragma once
// ResultsDatabase on an SQLite file (see ResultsDatabase.h); the SQL lives
// in ResultsSchema, RecordRows and YieldQuery.
#include "records/ResultsDatabase.h"
#include "records/sqlite/SqliteConnection.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vantrel {

class SqliteResultsDatabase final : public ResultsDatabase {
public:
    static DatabaseResult<std::unique_ptr<ResultsDatabase>> Open(const std::string& path,
                                                                 std::chrono::milliseconds busyTimeout);

    WriteError BeginRun(const TestRun& run) override;
    WriteError AddTrial(const std::string& runId, const TrialRecord& trial) override;
    WriteError EndRun(const TestRun& run) override;
    WriteError Batch(const std::function<WriteError()>& writes) override;
    DatabaseResult<std::vector<StoredRun>> Runs(const RunFilter& filter) override;
    DatabaseResult<StoredRun> Run(const std::string& idOrPrefix) override;
    DatabaseResult<std::vector<YieldGroup>> Yield(YieldBy by) override;
    DatabaseResult<std::vector<std::string>> Unsent(int limit) override;
    DatabaseResult<int> UnsentCount() override;
    WriteError MarkSent(const std::string& runId) override;
    const std::string& Path() const override { return m_connection->Path(); }

private:
    explicit SqliteResultsDatabase(std::unique_ptr<SqliteConnection> connection);

    // Why the file at `path` may not be opened, before SQLite touches it:
    // anything there but a regular file this process may read and write.
    // None when it may, or when nothing is there.
    static std::optional<std::string> RefusedFile(const std::string& path);
    // The id prefix in lowercase, or why it names no run.
    DatabaseResult<std::string> CheckedPrefix(const std::string& idOrPrefix) const;
    // The run of `id` alone, or why not.
    DatabaseResult<StoredRun> OnlyRun(const std::string& idOrPrefix, const std::string& prefix);
    // `write` in one transaction, its SqliteError as the answer.
    WriteError Write(const std::function<void()>& write);
    // `read` on one snapshot of the file, its SqliteError as the answer.
    template <typename T>
    DatabaseResult<T> Read(const std::function<DatabaseResult<T>()>& read);
    std::string NoRun(const std::string& runId) const;

    // Batch calls the other writes from inside its own turn.
    std::recursive_mutex m_mutex;
    std::unique_ptr<SqliteConnection> m_connection;
};

} // namespace vantrel
