#include "sim/SkyModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::sim {

namespace {

constexpr double kMinElevation = 5.0;

// One system's satellites: satellite i passes over our sky during the first
// `passShare` of its orbit, offset by i / satellites of the orbit, and is
// numbered `firstNumber + (i * numberStep) % numbers`.
struct Orbits {
    char system;
    int satellites;
    double orbitSeconds;
    double passShare;
    int firstNumber;
    int numberStep;
    int numbers;
    int geometry; // turns the peaks and azimuths so that systems do not share them
};

constexpr Orbits kGps{'G', SkyModel::kSatellites, 12 * 3600.0, 0.5, 1, 7, 32, 0};
// GLONASS slots 1-24 as NMEA numbers them (65-88) on orbits of 11 h 16 min;
// Galileo 1-36 on 14 h 05 min.
constexpr Orbits kGlonass{'R', 24, 40544.0, 0.25, 65, 1, 24, 11};
constexpr Orbits kGalileo{'E', 24, 50700.0, 0.2, 1, 5, 36, 23};

void AddVisible(const Orbits& orbits, double moduleSeconds, std::normal_distribution<double>& noise,
                std::mt19937_64& rng, std::vector<SatView>& sky)
{
    std::vector<SatView> sats;
    for (int i = 0; i < orbits.satellites; ++i) {
        // Phase 0..1 is the pass over our sky.
        const double offset = i * orbits.orbitSeconds / orbits.satellites;
        const double phase =
            std::fmod(moduleSeconds + offset, orbits.orbitSeconds) / (orbits.orbitSeconds * orbits.passShare);
        if (phase >= 1.0)
            continue;
        const int turn = i + orbits.geometry;
        const double peak = 40.0 + (turn * 37 % 48);
        const double elevation = peak * std::sin(std::numbers::pi * phase);
        if (elevation < kMinElevation)
            continue;
        SatView sat;
        sat.system = orbits.system;
        sat.prn = orbits.firstNumber + i * orbits.numberStep % orbits.numbers;
        sat.elevation = static_cast<int>(std::lround(elevation));
        // Rounding can reach 360, which NMEA writes as 0 (azimuth is 0..359).
        sat.azimuth = static_cast<int>(std::lround(std::fmod(turn * 53.0 + 170.0 * phase, 360.0))) % 360;
        const double strength = 31.0 + 16.0 * std::sin(elevation * std::numbers::pi / 180.0) + noise(rng);
        sat.cn0 = static_cast<int>(std::lround(std::clamp(strength, 30.0, 48.0)));
        sats.push_back(sat);
    }
    std::sort(sats.begin(), sats.end(),
              [](const SatView& a, const SatView& b) { return a.elevation > b.elevation; });
    if (sats.size() > SkyModel::kMaxReported)
        sats.resize(SkyModel::kMaxReported);
    sky.insert(sky.end(), sats.begin(), sats.end());
}

} // namespace

std::vector<SatView> SkyModel::At(double moduleSeconds, std::mt19937_64& rng) const
{
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<SatView> sky;
    AddVisible(kGps, moduleSeconds, noise, rng, sky);
    if (m_multiSystem) {
        AddVisible(kGlonass, moduleSeconds, noise, rng, sky);
        AddVisible(kGalileo, moduleSeconds, noise, rng, sky);
    }
    return sky;
}

} // namespace vantrel::sim
