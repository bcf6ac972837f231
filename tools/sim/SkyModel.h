#pragma once

#include <optional>
#include <random>
#include <vector>

namespace vantrel::sim {

// One satellite as the module reports it in GSV and GSA.
struct SatView {
    int prn = 0;
    int elevation = 0; // degrees
    int azimuth = 0;   // degrees
    std::optional<int> cn0; // dB-Hz; none while the satellite is not tracked
    bool used = false;
};

// A sky of 24 satellites on twelve-hour passes, spread so that about ten are
// above the horizon at any time. They cross the sky slowly (a pass takes six
// hours of module time) and their carrier-to-noise ratio rises with elevation
// from 30 to 48 dB-Hz, with a little noise in every epoch.
class SkyModel {
public:
    // The satellites above 5 degrees at the given module time (seconds of the
    // UTC day count), at most 12, highest first, all tracked.
    std::vector<SatView> At(double moduleSeconds, std::mt19937_64& rng) const;

    static constexpr int kSatellites = 24;
    static constexpr int kMaxReported = 12;
};

} // namespace vantrel::sim
