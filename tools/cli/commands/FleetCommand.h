#pragma once
// "fleet --db URL [--expect FILE] [--html FILE] [--every SECONDS]
// [--offline-after SECONDS]": the line at a glance from the results server,
// read through the report role's rights (SELECT) alone.
//   without --html  the stations' table on the standard output
//   --html FILE     one self-contained page instead, written beside FILE
//                   and renamed over it
//   --every N       again every N seconds until SIGINT or SIGTERM (exit 0);
//                   a server that fails is said once until it answers again
//   --expect FILE   stations that should be there: one name a line
// A station is offline when its last heartbeat is older than
// --offline-after (180 s: three heartbeats missed). Exit status 1 when the
// server cannot be read (without --every); 2 for wrong usage, a password
// in the connection string among it.
#include "fleet/FleetSnapshot.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class FleetCommand {
public:
    // Heartbeats come every minute: three missed make a station offline.
    static constexpr double kOfflineAfterSeconds = 180;

    explicit FleetCommand(CLI::App& app);

private:
    void Run() const;
    void Check() const;
    void Loop(const std::vector<std::string>& expected) const;
    // The snapshot, or why there is none.
    std::optional<FleetSnapshot> Take(const std::vector<std::string>& expected, std::string& error) const;
    // The table printed or the page written; why the page could not be.
    std::optional<std::string> Show(const FleetSnapshot& snapshot) const;

    std::string m_db;
    std::string m_expect;
    std::string m_html;
    double m_every = 0;
    double m_offlineAfter = kOfflineAfterSeconds;
};

} // namespace vantrel
