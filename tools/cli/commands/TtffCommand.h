#pragma once
// "ttff [station options] [--start warm|cold|hot] [--limit S] [--trials N]":
// the window's TTFF test without a window. Loads Config.ini from the working
// directory, applies the options over it (without saving them), presses Run, waits for the reading loop,
// presses Start and prints every status line until the test ends; then
// the statistics per start type and, with --pass-ttff, the verdict (see
// ReportSettings), and writes the report asked for with --report.
// Every trial is also appended to ttff.csv in the working directory.
//
// "ttff --stations FILE [--workdir DIR] [test and report options]": the
// same test on every station of the file (see StationsFile) at once, each
// in DIR/station-N (see SideBySideTtff); then the statistics per start type,
// per station and overall, and one report of all the stations' trials.
//
// With --exchange-log FILE every reply that the GPS port's exchanges read
// (bring-up wait, restarts) goes to FILE with its place in the port's input:
// the bytes that log.txt does not hold by design (see ExchangeJournal).
//
// Each test is the record of one module (--serial), judged by the test plan
// (--plan FILE, else TestPlan.ini of the working directory) and kept in
// results.db (--db FILE, else the working directory's; with --stations one
// database in --workdir that every station writes). With --results-server
// CONNINFO (else Config.ini's ResultsServer) each finished run is also sent
// to the line's results server, on a thread of its own; what the station
// could not send before it closed waits in results.db (`results sync`).
//
// Exit status: the module's outcome: 0 PASS, 1 FAIL, 3 ERROR (the bring-up
// failed, the port was lost, the module refused a restart); with
// --pass-ttff also 1 when the verdict fails; 128 + the signal when stopped
// by one (130, 143); 2 for wrong usage, a plan refused among it. With
// --stations: 0 when every station passed, 1 when one failed or ran no
// trial.
#include "ReportSettings.h"
#include "StationOptions.h"
#include "records/TestRun.h"
#include "station/Station.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel {

class TtffCommand {
public:
    explicit TtffCommand(CLI::App& app);

private:
    // The test as this run makes it: each of --start, --limit and --trials,
    // or what Config.ini stores (a start type the model does not offer
    // gives cold).
    struct Test {
        std::string start;
        int startType = 1;
        int limit = 45;
        int trials = 1;
    };
    // Refuses wrong usage before any file is touched.
    void CheckTestOptions() const;
    Test CheckedTest() const;

    void Run();
    // The module's record: its plan read, its serial number checked; wrong
    // usage (status 2) when either is refused.
    void PrepareRecord(vantrel::Station& station) const;
    // The exit status of a test that was not stopped by a signal.
    static int StatusOf(std::optional<vantrel::RunOutcome> outcome, bool brought, bool passed, int verdict);
    void RunSideBySide();
    nlohmann::json Settings(const Test& test) const;
    // The options that every station of a side-by-side test gets.
    std::vector<std::string> SharedTestArguments() const;
    // Prints the statistics and writes the report: the verdict's status, or -1.
    int Finish(std::vector<TrialRecord> records, ReportOptions options) const;

    StationOptions m_station;
    ReportSettings m_report;
    std::string m_start = "cold";
    int m_limit = 45;
    int m_trials = 1;
    CLI::Option* m_startOption = nullptr;
    CLI::Option* m_limitOption = nullptr;
    CLI::Option* m_trialsOption = nullptr;
    std::string m_stationsFile;
    std::size_t m_jobs = 0; // 0: SideBySideTtff::DefaultJobs()
    std::string m_exchangeLog;
    std::string m_resultsServer;
    std::string m_serial;
    std::string m_plan;
    std::string m_database;
};

} // namespace vantrel
