#include "sim/SkyModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::sim {

namespace {

constexpr double kOrbitSeconds = 12 * 3600.0;
constexpr double kMinElevation = 5.0;

} // namespace

std::vector<SatView> SkyModel::At(double moduleSeconds, std::mt19937_64& rng) const
{
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<SatView> sats;
    for (int i = 0; i < kSatellites; ++i) {
        // Phase 0..2: the first half of the orbit is the pass over our sky.
        const double offset = i * kOrbitSeconds / kSatellites;
        const double phase = 2.0 * std::fmod(moduleSeconds + offset, kOrbitSeconds) / kOrbitSeconds;
        if (phase >= 1.0)
            continue;
        const double peak = 40.0 + (i * 37 % 48);
        const double elevation = peak * std::sin(std::numbers::pi * phase);
        if (elevation < kMinElevation)
            continue;
        SatView sat;
        sat.prn = i * 7 % 32 + 1;
        sat.elevation = static_cast<int>(std::lround(elevation));
        // Rounding can reach 360, which NMEA writes as 0 (azimuth is 0..359).
        sat.azimuth = static_cast<int>(std::lround(std::fmod(i * 53.0 + 170.0 * phase, 360.0))) % 360;
        const double strength = 31.0 + 16.0 * std::sin(elevation * std::numbers::pi / 180.0) + noise(rng);
        sat.cn0 = static_cast<int>(std::lround(std::clamp(strength, 30.0, 48.0)));
        sats.push_back(sat);
    }
    std::sort(sats.begin(), sats.end(),
              [](const SatView& a, const SatView& b) { return a.elevation > b.elevation; });
    if (sats.size() > kMaxReported)
        sats.resize(kMaxReported);
    return sats;
}

} // namespace vantrel::sim
