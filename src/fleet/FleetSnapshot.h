#pragma once
// The line at a glance, as read from the results server at one moment:
// every station with its presence, what it tests now and how its day went,
// and the TTFF of each firmware. A plain value: FleetReader fills it from
// the server, the text table and the page render it, and tests build it by
// hand.
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct StationStatus {
    enum class Presence {
        Online,   // a heartbeat within the offline threshold
        Offline,  // its last heartbeat is older, or it never sent one
        NeverSeen // expected, but the server knows nothing of it
    };

    std::string station;
    Presence presence = Presence::Offline;
    bool expected = false; // named in the list of expected stations
    // Seconds since its last heartbeat, by the server's clock; none when it
    // never sent one.
    std::optional<double> heartbeatAgeSeconds;
    std::string state;  // the phase word of its last heartbeat (idle, testing, ...)
    std::string serial; // the module it tests now, '' when none
    // Today's finished runs (the server's UTC day) and their first-pass
    // yield, as the server's yield views count it.
    int runsToday = 0;
    int passedToday = 0;
    int modulesToday = 0;
    int firstPassToday = 0;
    // The newest failed run's (FAIL or ERROR) reason, any day; '' when none.
    std::string lastFailureReason;

    // firstPassToday / modulesToday; none without a module today.
    std::optional<double> FirstPassYield() const
    {
        if (modulesToday == 0)
            return std::nullopt;
        return static_cast<double>(firstPassToday) / modulesToday;
    }
};

// The TTFF of the passed trials of one firmware's runs, every day.
struct FirmwareTtff {
    std::string firmware; // '' when the modules did not tell it
    int runs = 0;
    std::optional<double> p50, p95; // seconds; none without a passed trial
};

struct FleetSnapshot {
    std::string takenAt;           // the server's time, "YYYY-MM-DD HH:MM:SS UTC"
    std::string day;               // today on the server, "YYYY-MM-DD" (UTC)
    double offlineAfterSeconds = 0; // the threshold the presence was judged by
    std::vector<StationStatus> stations; // by name
    std::vector<FirmwareTtff> firmwares; // by firmware
};

} // namespace vantrel
