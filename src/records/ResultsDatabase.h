#pragma once
// results.db: every run the station made, its limits and its trials, kept
// in an SQLite file that survives the station being killed at any moment
// (a run that never ended reads back as unfinished; a trial is kept once
// AddTrial has returned), and read back by run, by filter and as yield.
//
// Open never replaces, deletes or truncates a file that is there: a name
// that holds anything but a regular file, a file it may not write, a file
// that is no SQLite database, a database of another program or of a newer
// station, or one locked by another program for longer than the time-out,
// is refused with a text that names the file and the cause, and left as it
// was.
//
// The SQLite form lives in sqlite/. A build without SQLite (the Windows
// one) has only an Open that says so (unavailable/).
//
// An object may be used from any thread; its calls take turns.
#include "records/TestRun.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// A read's answer, or why there is none (the text names the file).
template <typename T>
struct DatabaseResult {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
};

// A write's failure, naming the file; none when it was done.
using WriteError = std::optional<std::string>;

// Runs chosen for a list or an export; a field not given chooses all.
struct RunFilter {
    std::optional<std::string> serial;  // exactly this serial number
    std::optional<std::string> station; // exactly this station
    std::optional<std::string> since;   // "YYYY-MM-DD": started on that day or later
    // "PASS", "FAIL", "ERROR", "ABORTED", or "UNFINISHED" for the runs
    // that never ended.
    std::optional<std::string> outcome;
};

// A run as stored. In a list (Runs) its trials and limits are left out and
// only counted; Run gives them all.
struct StoredRun {
    TestRun run;
    int trialCount = 0;
};

enum class YieldBy { Station, Day, Firmware, Plan };

// The yield of one group of finished runs (a run that never ended has no
// outcome and is counted apart).
//
// First-pass yield: of the modules tested in the group, the share whose
// first finished run in the group passed (PASS, marginal or not). A module
// is a serial number; the runs of one serial number are ordered by their
// start, and a run without a serial number counts as a module of its own.
// A module that failed first and passed on a retest counts against it:
// it tells how often a module goes through the first time.
struct YieldGroup {
    std::string label; // the station, day ("YYYY-MM-DD"), firmware or "PLAN VERSION"
    int runs = 0;      // finished runs
    int passedRuns = 0;
    int unfinishedRuns = 0;
    int modules = 0;
    int firstPassModules = 0;
    double firstPassYield = 0; // firstPassModules / modules; 0 without modules
    // Over the passed trials of the group's runs (TtffStatistics'
    // percentiles); none without a passed trial.
    std::optional<double> ttffP50, ttffP95;
};

class ResultsDatabase {
public:
    // How long a call waits for another program that holds the file locked.
    static constexpr std::chrono::milliseconds kBusyTimeout{5000};
    // The schema this station writes; files of a higher version are refused.
    static constexpr int kSchemaVersion = 2;

    // The database at `path`, made when no file is there, brought up to
    // kSchemaVersion when older.
    static DatabaseResult<std::unique_ptr<ResultsDatabase>> Open(const std::string& path,
                                                                 std::chrono::milliseconds busyTimeout = kBusyTimeout);
    virtual ~ResultsDatabase() = default;

    // The run's row, without an outcome until EndRun gives it one.
    virtual WriteError BeginRun(const TestRun& run) = 0;
    // One trial of the run begun under `runId`, committed when this returns.
    virtual WriteError AddTrial(const std::string& runId, const TrialRecord& trial) = 0;
    // The run's end: outcome, marginal, reason, end time, limits, capture,
    // and the module's firmware and id, which may only be known by now.
    virtual WriteError EndRun(const TestRun& run) = 0;
    // The writes that `writes` makes in one transaction: all or none are
    // kept. For filling many runs at once (imports, benchmarks), where a
    // commit per trial would cost a disk flush each.
    virtual WriteError Batch(const std::function<WriteError()>& writes) = 0;

    // The runs the filter chooses, newest first.
    virtual DatabaseResult<std::vector<StoredRun>> Runs(const RunFilter& filter) = 0;
    // One run with its limits and trials, by its id or a prefix of it that
    // holds at least 8 hex digits and names one run alone.
    virtual DatabaseResult<StoredRun> Run(const std::string& idOrPrefix) = 0;
    // One group per value of `by`, in ascending order of the label.
    virtual DatabaseResult<std::vector<YieldGroup>> Yield(YieldBy by) = 0;

    // The outbox: a finished run waits to be sent to the results server
    // until MarkSent says the server has committed it. A run that never
    // ended is never sent. Up to `limit` ids of the runs that wait, the
    // oldest first.
    virtual DatabaseResult<std::vector<std::string>> Unsent(int limit) = 0;
    virtual DatabaseResult<int> UnsentCount() = 0;
    virtual WriteError MarkSent(const std::string& runId) = 0;

    // The file it was opened on, as given.
    virtual const std::string& Path() const = 0;
};

} // namespace vantrel
