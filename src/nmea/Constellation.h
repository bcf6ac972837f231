#pragma once
// Which satellite system a satellite number belongs to, from the talker of
// the sentence that carried it, the NMEA 4.10 system id of a GSA, or the
// number ranges that NMEA 0183 gives mixed (GN) lists.
//
// Systems are named by the letter that labels their satellites: G GPS,
// S SBAS, R GLONASS, E Galileo, C BeiDou, J QZSS, I NavIC. 0 stands for a
// talker that names no single system (GN).
#include <string>
#include <string_view>

namespace vantrel {

struct SatelliteId {
    char system = 'G';
    int number = 0; // within its system: GLONASS slots 1-24, QZSS 1-10, ...

    bool operator==(const SatelliteId&) const = default;
    auto operator<=>(const SatelliteId&) const = default;
};

class Constellation {
public:
    // The talkers that a multi-system receiver uses; the system each names.
    static bool IsTalker(std::string_view talker);
    static char OfTalker(std::string_view talker);
    // A GSA's system id field (NMEA 4.10): 1 GPS ... 6 NavIC; 0 for none.
    static char OfSystemId(int systemId);
    // A number as a sentence of `system` carried it (0: a GN list).
    static SatelliteId Identify(char system, int number);
    // "G05", "R12", "E102": the system's letter and the number, two digits at least.
    static std::string Label(const SatelliteId& id);
};

} // namespace vantrel
