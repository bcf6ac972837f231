#pragma once
// What the station keeps of one finished TTFF trial.
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct GeoPosition {
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
    std::optional<double> altitude; // metres above mean sea level

    bool operator==(const GeoPosition&) const = default;
};

// One satellite system at the first fix, when the station read every
// system's talkers.
struct SystemCount {
    char system = 'G'; // G GPS, R GLONASS, E Galileo, C BeiDou, J QZSS, I NavIC, S SBAS
    int inView = 0;
    int used = 0;
    std::optional<double> meanCn0; // dB-Hz over its used satellites

    bool operator==(const SystemCount&) const = default;
};

struct TrialRecord {
    int trial = 0;             // number within its test, from 1
    std::string startType;     // "Warm Start", "Cold Start", "Hot Start"
    std::string model;         // "RX10" ... "Other"
    std::string port;          // the GPS port of the run
    bool passed = false;       // false: timed out
    std::optional<double> ttff; // seconds booked; none for a timeout
    bool chipReport = false;   // the TTFF came from the chip's own report
    std::string timeOfDay;     // local time when the trial ended, "YYYY-MM-DDTHH:MM:SS"
    std::optional<double> averageCn0; // dB-Hz over the used satellites at the fix
    int usedSatellites = 0;    // used satellites with a C/N0 at the fix
    std::optional<GeoPosition> firstFix;
    std::vector<SystemCount> systems; // by system at the first fix; none for GP alone

    // Timed on the wire, in milliseconds on the steady clock, from the end of
    // the restart (the last byte of the trial's last restart command written,
    // or the runner started) to the first byte of a sentence as it came in:
    std::optional<double> wireTtffMs; // the first one reporting a fix, after the fix was gone
    std::optional<double> noFixMs;    // the first one reporting no fix
    // The module's own time to first fix, seconds (its fix report), when one came.
    std::optional<double> chipTtff;
    // From the restart to the fix, or to the end of a trial without one: the
    // epochs (GGA sentences) and the sentences whose checksum did not match.
    std::optional<int> epochs;
    std::optional<int> checksumErrors;
    // The module's identity as it answered the station; empty when unknown.
    std::string moduleId; // its unique id, e.g. hex "A1B2C3D4E5"
    std::string firmware; // its firmware version
    // Seconds by which the counted ticks fell behind the steady clock while
    // the trial timed (a busy or stopped station); none when it never timed.
    std::optional<double> ticksBehindS;

    bool operator==(const TrialRecord&) const = default;
};

} // namespace vantrel
