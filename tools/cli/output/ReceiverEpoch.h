#pragma once
// What the window shows of one epoch of the module's output: UTC time,
// position, altitude, speed, fix, satellites in view and used, and the
// average C/N0 of the used satellites. Taken from the receiver's state, with
// the values the window shows of it.
#include "nmea/ReceiverState.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct ReceiverEpoch {
    std::string utc;                  // "hh:mm:ss" as the UTC box shows it
    std::optional<double> latitude;   // degrees, north positive
    std::optional<double> longitude;  // degrees, east positive
    std::optional<double> altitude;   // metres
    std::optional<double> speed;      // km/h
    bool fixed = false;               // the fix label shows "FIXED"
    int quality = 0;                  // the last GGA quality
    int inView = 0;
    int used = 0;                     // channels marked used by the last GSA
    std::optional<double> averageCn0; // dB-Hz over the used satellites
    double seconds = 0;               // since the monitor began
    // Reading every system's talkers: in view, used and mean C/N0 by system;
    // `inView`, `used` and `averageCn0` then count every system.
    std::vector<ConstellationCounts> systems;

    // The receiver's state now; call it on the thread that changes it (the
    // worker of the run) so that no piece is half-way through.
    static ReceiverEpoch FromState(const ReceiverState& state, double seconds);
    // A time the UTC box shows for a sentence with one ("::" is none).
    bool HasTime() const { return !utc.empty() && utc != "::"; }

    nlohmann::json ToJson() const;
    std::string Line() const;
    // The counts by system as JSON: [{"system", "in_view", "used", "mean_cn0_dbhz"}...].
    static nlohmann::json SystemsJson(const std::vector<ConstellationCounts>& systems);

private:
    void CountSystems(const ReceiverState& state);
    std::string SystemsText() const;
};

} // namespace vantrel
