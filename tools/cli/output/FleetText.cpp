/*
 * Turns the figures of a fleet snapshot into short phrases, without layout or escaping. Each
 * function depends only on its argument and keeps no state, so callers may use them in any order.
 * A missing optional value gets words or a dash of its own rather than a zero.
 */
#include "FleetText.h"

#include "stats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

std::string FleetText::Status(const StationStatus& station)
{
    // Offline leaves the switch because its text depends on whether a heartbeat age is known; the
    // age is read only after that check.
    switch (station.presence) {
    case StationStatus::Presence::Online:
        return "online";
    case StationStatus::Presence::NeverSeen:
        return "NEVER SEEN";
    case StationStatus::Presence::Offline:
        break;
    }
    if (!station.heartbeatAgeSeconds)
        return "OFFLINE, no heartbeat";
    return "OFFLINE, last heartbeat " + Age(*station.heartbeatAgeSeconds) + " ago";
}

std::string FleetText::Age(double seconds)
{
    // A negative age counts as 0, and a fraction is dropped: 119.9 becomes 119.
    const long long whole = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
    // A unit is kept until two of the next one are full: 119 gives "119 s", 120 gives "2 min",
    // 7199 gives "119 min" and 7200 gives "2 h".
    if (whole < 120)
        return std::to_string(whole) + " s";
    if (whole < 2 * 3600)
        return std::to_string(whole / 60) + " min";
    if (whole < 2 * 86400)
        return std::to_string(whole / 3600) + " h";
    return std::to_string(whole / 86400) + " d";
}

std::string FleetText::Yield(const StationStatus& station)
{
    const std::optional<double> yield = station.FirstPassYield();
    // No yield is not the same as a yield of 0, which prints as "0.0 %" with its counts. The value
    // is a fraction, hence the factor of 100.
    if (!yield)
        return "-";
    return NumberText::Fixed(*yield * 100, 1) + " % (" + std::to_string(station.firstPassToday) + " of " +
           std::to_string(station.modulesToday) + ")";
}

std::string FleetText::Seconds(const std::optional<double>& seconds)
{
    return seconds ? NumberText::Fixed(*seconds, 1) + " s" : "-";
}

std::string FleetText::Firmware(const FirmwareTtff& firmware)
{
    return firmware.firmware.empty() ? "(not told)" : firmware.firmware;
}

std::string FleetText::Counts(const FleetSnapshot& snapshot)
{
    int online = 0, offline = 0, neverSeen = 0;
    for (const StationStatus& s : snapshot.stations) {
        // Each comparison adds 1 or 0, so one pass fills all three counts.
        online += s.presence == StationStatus::Presence::Online;
        offline += s.presence == StationStatus::Presence::Offline;
        neverSeen += s.presence == StationStatus::Presence::NeverSeen;
    }
    const std::size_t all = snapshot.stations.size();
    return std::to_string(all) + (all == 1 ? " station: " : " stations: ") + std::to_string(online) + " online, " +
           std::to_string(offline) + " offline, " + std::to_string(neverSeen) + " never seen";
}

std::string FleetText::Threshold(const FleetSnapshot& snapshot)
{
    return "offline after " + NumberText::Shortest(snapshot.offlineAfterSeconds) + " s without a heartbeat";
}

} // namespace vantrel
