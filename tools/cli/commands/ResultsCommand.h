#pragma once
// "results list|show|export|yield": what the results database (results.db
// of the working directory, or --db FILE) holds of the runs made.
//   list [filters]                 one run a line, newest first
//   show RUN                       a run (its id, or 8 or more of its first
//                                  hex digits), its limits and its trials
//   export --csv|--json [filters]  one row or object per trial, to stdout
//   yield [--by station|day|firmware|plan]
//   sync [--server CONNINFO]        sends the runs that wait to the results
//                                  server now (default: Config.ini's
//                                  ResultsServer of the working directory);
//                                  exit 0 when none waits any more, 1 when
//                                  some still do
// Filters: --serial SN, --station S, --since YYYY-MM-DD, --outcome
// PASS|FAIL|ERROR|ABORTED|UNFINISHED. Exit status 1, with the message on
// the standard error, when there is no database, it cannot be read or the
// run is not found; 2 for wrong usage.
#include "records/ResultsDatabase.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class ResultsCommand {
public:
    explicit ResultsCommand(CLI::App& app);

private:
    void AddDatabaseOptions(CLI::App& command);
    void AddFilters(CLI::App& command);
    vantrel::RunFilter Filter() const;
    // The filter's value when the command run was given it.
    std::optional<std::string> Given(const std::string& option, const std::string& value) const;
    std::unique_ptr<vantrel::ResultsDatabase> OpenDatabase() const;
    std::vector<vantrel::StoredRun> FilteredRuns(vantrel::ResultsDatabase& db) const;

    void List() const;
    void Show() const;
    void Export() const;
    void Yield() const;
    void Sync() const;
    // --server, else Config.ini's ResultsServer of the working directory.
    std::string SyncServer() const;

    std::string m_db;
    std::string m_workdir = ".";
    // The filters of list and of export, which share the values below.
    std::vector<CLI::Option*> m_filterOptions;
    std::string m_serial, m_station, m_since, m_outcome;
    std::string m_run;
    bool m_csv = false;
    bool m_json = false;
    std::string m_by = "station";
    std::string m_server;
};

} // namespace vantrel
