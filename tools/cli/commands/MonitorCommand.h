#pragma once
// "monitor [station options] [--json] [--seconds N]": presses Run and, while
// the reading loop runs, prints one line per epoch of the module's output
// (with --json one JSON object a line): UTC, position, altitude, speed, fix,
// satellites in view and used, and the average C/N0 of the used satellites,
// all as the window shows them (see EpochMonitor for what an epoch is).
// Ends on SIGINT or SIGTERM, or N seconds after the reading loop began, with
// a summary line (a {"summary": ...} object with --json). With --json the
// status lines of the bring-up go to the standard error, so that the
// standard output holds JSON only.
// Exit status: 0 when it monitored until told to end; 1 when the bring-up
// failed, the reading loop ended by itself (the module went away) or log.txt
// could not be written; 2 for wrong usage.
#include "StationOptions.h"

#include <CLI/CLI.hpp>

namespace vantrel {

class MonitorCommand {
public:
    explicit MonitorCommand(CLI::App& app);

private:
    void Run() const;

    StationOptions m_station;
    bool m_json = false;
    double m_seconds = 0; // 0: until a signal
    CLI::Option* m_secondsOption = nullptr;
};

} // namespace vantrel
