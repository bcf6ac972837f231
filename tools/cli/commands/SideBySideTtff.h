#pragma once
// The TTFF tests of several stations at once. Each station is one child
// process of vantrel-cli, "ttff" with the station's model and ports and the
// shared test options, working in its own directory DIR/station-N (its
// Config.ini, log.txt, ttff.csv and the report ttff-report.json). Every line
// a child prints is printed as it comes, with "[station-N] " in front. When
// all have ended, their reports are gathered into one.
#include "StationsFile.h"

#include "platform/Process.h"
#include "stats/TrialRecord.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel {

class SideBySideTtff {
public:
    struct Station {
        std::string name; // "station-N"
        StationEntry entry;
        std::filesystem::path workdir;
        std::filesystem::path report; // the child's .json report
        int status = -1;              // the child's exit status
    };

    // What the stations' reports hold together.
    struct Outcome {
        std::vector<TrialRecord> records; // station by station
        // One object per station: name, model, gps, workdir, exit status,
        // trials, simulator ({"version"} or null).
        nlohmann::json stations = nlohmann::json::array();
        // The simulator version when every station had the same one.
        std::string simulatorVersion;
        bool everyStationPassed = true; // every child ended with status 0
        bool everyStationTested = true; // every child left a report with trials
    };

    SideBySideTtff(const std::vector<StationEntry>& entries, const std::filesystem::path& workdir);

    // Runs each station's child of `program` with `testArguments` after its
    // own, at most `jobs` at once in the order of the file (the rest wait
    // for a place), prints their lines, and returns when all have ended.
    // A stop request meanwhile (SIGINT or SIGTERM; on Windows Ctrl+C or
    // Ctrl+Break) is passed on to the running children as a stop (SIGTERM,
    // Ctrl+Break: each stops its own runner before it ends), and the
    // stations still waiting are not started.
    void Run(const std::string& program, const std::vector<std::string>& testArguments, std::ostream& out,
             std::size_t jobs);
    // The jobs when none are asked for: four per processor.
    static std::size_t DefaultJobs();
    // The reports of the stations; one that cannot be read is named on `problems`.
    Outcome Collect(std::ostream& problems) const;

    const std::vector<Station>& Stations() const { return m_stations; }
    // The signal that Run passed on, 0 when none came.
    int StopSignal() const { return m_stopSignal; }

private:
    std::unique_ptr<Process> Start(const std::string& program, const std::vector<std::string>& testArguments,
                                        const Station& station) const;

    std::vector<Station> m_stations;
    int m_stopSignal = 0;
};

} // namespace vantrel
