#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "sim/SkyModel.h"

namespace vantrel::sim {

// Everything one epoch of output says.
struct Epoch {
    std::chrono::system_clock::time_point utc; // the module's UTC time
    bool fixed = false;
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
    double altitude = 0;  // metres above mean sea level
    double speedKnots = 0;
    double course = 0;
    std::vector<SatView> sats; // up to 12
};

// Writes an epoch as the GP sentences a module sends once per fix interval:
// GGA, GSA, GSV (one to three messages, four satellites each) and RMC, each
// framed with "$", "*", two upper-case hexadecimal checksum digits and CR LF.
class NmeaEpochWriter {
public:
    std::vector<std::string> Write(const Epoch& epoch) const;

    // "$" + body + "*" + checksum + CR LF; the checksum is the XOR of the body.
    static std::string Frame(std::string_view body);

    // The chip's own fix report: "$PGLOR,FIX,<seconds>*hh".
    static std::string ChipFix(double ttffSeconds);

private:
    static std::string Gga(const Epoch& epoch);
    static std::string Gsa(const Epoch& epoch);
    static std::vector<std::string> Gsv(const Epoch& epoch);
    static std::string Rmc(const Epoch& epoch);
};

} // namespace vantrel::sim
