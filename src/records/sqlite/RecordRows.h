#pragma once
// Runs, their limits and their trials as rows of results.db's tables (see
// ResultsSchema), written and read through bound values alone. Throws
// SqliteError.
//
// The counts by system of a trial, and the ports of a run, are each one
// JSON text column rather than a child table: they are only ever read with
// their trial or run, a child table would add several rows and a join to
// each of a million trials, and SQLite's json functions still reach them
// from SQL. A byte that is not UTF-8 in them becomes U+FFFD there, as in
// the reports (a port name or a system letter of such bytes is not one the
// station makes).
#include "records/ResultsDatabase.h"
#include "records/sqlite/SqliteConnection.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class RecordRows {
public:
    // The run's row, unfinished: no outcome, end or limits yet.
    static void InsertRun(SqliteConnection& db, const TestRun& run);
    // False when no run has the id.
    static bool InsertTrial(SqliteConnection& db, const std::string& runId, const TrialRecord& trial);
    // The run's end and its limits (replacing those of an earlier EndRun);
    // false when no run has the id.
    static bool EndRun(SqliteConnection& db, const TestRun& run);

    // Newest first, without their limits and trials.
    static std::vector<StoredRun> Runs(SqliteConnection& db, const RunFilter& filter);
    // Up to two runs whose id starts with `prefix` (lowercase), without
    // their limits and trials: two tell that the prefix names no run alone.
    static std::vector<StoredRun> RunsStartingWith(SqliteConnection& db, const std::string& prefix);
    // Fills in the run's limits and trials.
    static void ReadDetails(SqliteConnection& db, TestRun& run);

    // The outbox (sent_at): the finished runs not sent yet, by their id;
    // their count; a run marked sent now (false when no run has the id).
    static std::vector<std::string> Unsent(SqliteConnection& db, int limit);
    static int UnsentCount(SqliteConnection& db);
    static bool MarkSent(SqliteConnection& db, const std::string& runId);

private:
    static StoredRun ReadRun(const SqliteStatement& row);
    static std::vector<StoredRun> ReadRuns(SqliteStatement& query);
    static void BindTrial(SqliteStatement& insert, const TrialRecord& trial);
    static TrialRecord ReadTrial(const SqliteStatement& row);
    static void BindLimit(SqliteStatement& insert, const LimitResult& result);
    static LimitResult ReadLimit(const SqliteStatement& row);
};

} // namespace vantrel
