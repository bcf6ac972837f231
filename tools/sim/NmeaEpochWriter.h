#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/SkyModel.h"

namespace vantrel::sim {

// The talkers a module writes: GP alone (a GPS-only module), or GN for what
// combines systems and each system's own talker for its satellites (a
// multi-system module: GPS, GLONASS and Galileo).
enum class TalkerSet { Gp, Gn };

// "gp" or "gn", in either case.
std::optional<TalkerSet> ParseTalkerSet(std::string_view name);

// Everything one epoch of output says.
struct Epoch {
    std::chrono::system_clock::time_point utc; // the module's UTC time
    bool fixed = false;
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
    double altitude = 0;  // metres above mean sea level
    double speedKnots = 0;
    double course = 0;
    std::vector<SatView> sats; // up to 12 of each system, grouped by system
};

// Writes an epoch as the sentences a module sends once per fix interval,
// each framed with "$", "*", two upper-case hexadecimal checksum digits and
// CR LF. GP alone: GGA, GSA, GSV (one to three messages, four satellites
// each) and RMC. GN: GNGGA, one GNGSA for each system with its NMEA 4.10
// system id (GLONASS numbered 65-96 there as in its GSV), each system's GSV
// cycle under its own talker with the signal id after the satellites of
// every message, and GNRMC. An epoch with a fix carries the fix quality given
// (1 GPS, 2 differential, 4 RTK fixed, 5 RTK float...) in GGA, and RMC's mode
// letter that goes with it.
class NmeaEpochWriter {
public:
    explicit NmeaEpochWriter(TalkerSet talkers = TalkerSet::Gp, int fixQuality = 1)
        : m_talkers(talkers), m_fixQuality(fixQuality)
    {
    }

    std::vector<std::string> Write(const Epoch& epoch) const;

    // "$" + body + "*" + checksum + CR LF; the checksum is the XOR of the body.
    static std::string Frame(std::string_view body);

    // The chip's own fix report: "$PGLOR,FIX,<seconds>*hh".
    static std::string ChipFix(double ttffSeconds);

    // The satellites used for the fix, and the HDOP that goes with them.
    static int UsedCount(const Epoch& epoch);
    static double Hdop(const Epoch& epoch);

private:
    struct System;
    static const System kSystems[];

    std::string Gga(const Epoch& epoch, std::string_view talker) const;
    static std::string Gsa(const Epoch& epoch, std::string_view talker, const System* system);
    static std::vector<std::string> Gsv(const std::vector<SatView>& sats, std::string_view talker,
                                        std::string_view signalId);
    std::string Rmc(const Epoch& epoch, std::string_view talker) const;

    TalkerSet m_talkers;
    int m_fixQuality;
};

} // namespace vantrel::sim
