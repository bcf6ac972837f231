#pragma once
// The record of the module under test: its run from the start to the end,
// judged by the test plan, and kept in results.db as it goes (the run's row
// when its test starts, each trial as it ends), with a copy of its raw NMEA
// when the plan keeps one.
//
// A database that cannot be opened or written never stops a test: each
// call returns what to tell the operator, once, until the database works
// again; the file itself is never replaced.
//
// Threads: the owner's thread begins, starts and books; the worker copies
// what it read and may end the run (a failed bring-up, a lost port); the
// calls take turns.
#include "records/ResultsDatabase.h"
#include "records/Sha256.h"
#include "records/TestPlan.h"
#include "records/TestRun.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class RunLedger {
public:
    // What ending a run gave: the run as judged, and what to tell of the
    // database.
    struct Ended {
        TestRun run;
        std::optional<std::string> problem;
    };

    // results.db's path; a relative one is the working directory's.
    void SetDatabasePath(std::filesystem::path path);
    const std::filesystem::path& DatabasePath() const { return m_databasePath; }

    // A run begins with what the station knows of it now; an open run is
    // ended as aborted first (the caller ends it properly before). Gives it
    // its id.
    std::optional<std::string> Begin(TestRun run, TestPlan plan);
    bool Open() const;
    // Its test started with this start type: its row is written now.
    std::optional<std::string> Started(const std::string& startType);
    // A finished trial, committed before this returns.
    std::optional<std::string> AddTrial(const TrialRecord& trial);
    // What the GPS port read while the run is open, when its plan keeps it.
    void Capture(std::string_view bytes);
    // Ends the open run: `forced` (Error, Aborted) with its reason, else as
    // the plan judges its trials; none when no run is open.
    std::optional<Ended> End(std::optional<RunOutcome> forced, const std::string& reason,
                             const std::string& firmware, const std::string& moduleId);

private:
    std::optional<std::string> Told(const std::optional<std::string>& error);
    void EnsureDatabase(std::optional<std::string>& problem);
    std::optional<std::string> WriteBegin();
    void OpenCapture();
    void CloseCapture();

    mutable std::mutex m_mutex;
    std::filesystem::path m_databasePath = "results.db";
    std::unique_ptr<ResultsDatabase> m_database;
    std::filesystem::path m_openedPath;
    bool m_problemTold = false;

    std::optional<TestRun> m_run;
    TestPlan m_plan;
    bool m_rowWritten = false;
    std::ofstream m_capture;
    std::optional<Sha256> m_captureSum;
};

} // namespace vantrel
