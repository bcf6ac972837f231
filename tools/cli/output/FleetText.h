#pragma once
// The words and figures that the fleet's text table and its page both show
// of a station, so that the two never tell it differently. Stored texts
// (station names, serials, reasons) are returned as stored: each view
// escapes them for where it puts them.
#include "fleet/FleetSnapshot.h"

#include <optional>
#include <string>

namespace vantrel {

class FleetText {
public:
    // "online", "OFFLINE, last heartbeat 12 min ago", "OFFLINE, no
    // heartbeat", "NEVER SEEN".
    static std::string Status(const StationStatus& station);
    // "45 s", "12 min", "3 h", "2 d": a heartbeat's age, rounded down.
    static std::string Age(double seconds);
    // "91.7 % (11 of 12)"; "-" without a module today.
    static std::string Yield(const StationStatus& station);
    // "4.3 s"; "-" for none.
    static std::string Seconds(const std::optional<double>& seconds);
    // The firmware's name, "(not told)" for ''.
    static std::string Firmware(const FirmwareTtff& firmware);
    // "4 stations: 2 online, 1 offline, 1 never seen".
    static std::string Counts(const FleetSnapshot& snapshot);
    // "offline after 180 s without a heartbeat".
    static std::string Threshold(const FleetSnapshot& snapshot);
};

} // namespace vantrel
