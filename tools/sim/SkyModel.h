#pragma once

#include <optional>
#include <random>
#include <vector>

namespace vantrel::sim {

// One satellite as the module reports it in GSV and GSA.
struct SatView {
    char system = 'G'; // G GPS, R GLONASS, E Galileo
    int prn = 0;       // as its system's GSV numbers it: GPS 1-32, GLONASS 65-96, Galileo 1-36
    int elevation = 0; // degrees
    int azimuth = 0;   // degrees
    std::optional<int> cn0; // dB-Hz; none while the satellite is not tracked
    bool used = false;
};

// A sky of 24 GPS satellites on twelve-hour passes, spread so that about ten
// are above the horizon at any time. They cross the sky slowly (a pass takes
// six hours of module time) and their carrier-to-noise ratio rises with
// elevation from 30 to 48 dB-Hz, with a little noise in every epoch.
//
// A multi-system sky adds GLONASS and Galileo satellites that move the same
// way on their own orbits, fewer of them up at a time (five or six GLONASS,
// four or five Galileo), so that together they fill more than twelve channels.
class SkyModel {
public:
    explicit SkyModel(bool multiSystem = false) : m_multiSystem(multiSystem) {}

    // The satellites above 5 degrees at the given module time (seconds of the
    // UTC day count), at most 12 of each system, GPS first, each system's
    // highest first, all tracked.
    std::vector<SatView> At(double moduleSeconds, std::mt19937_64& rng) const;

    static constexpr int kSatellites = 24;
    static constexpr int kMaxReported = 12;

private:
    bool m_multiSystem;
};

} // namespace vantrel::sim
