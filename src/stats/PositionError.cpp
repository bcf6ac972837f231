#include "stats/PositionError.h"

#include "stats/NumberText.h"
#include "stats/TtffStatistics.h"

#include <array>
#include <cmath>
#include <sstream>

namespace vantrel {

namespace {

constexpr double kSemiMajor = 6378137.0;
constexpr double kFlattening = 1 / 298.257223563;
constexpr double kEccentricity2 = kFlattening * (2 - kFlattening);
constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees)
{
    return degrees * kPi / 180;
}

std::array<double, 3> Ecef(double latitude, double longitude, double height)
{
    const double lat = Radians(latitude);
    const double lon = Radians(longitude);
    const double primeVertical = kSemiMajor / std::sqrt(1 - kEccentricity2 * std::sin(lat) * std::sin(lat));
    return {(primeVertical + height) * std::cos(lat) * std::cos(lon),
            (primeVertical + height) * std::cos(lat) * std::sin(lon),
            (primeVertical * (1 - kEccentricity2) + height) * std::sin(lat)};
}

} // namespace

std::optional<GeoPosition> PositionError::ParseReference(const std::string& text)
{
    std::vector<double> numbers;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const auto number = NumberText::Parse(part);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    if (numbers.size() < 2 || numbers.size() > 3 || std::abs(numbers[0]) > 90 || std::abs(numbers[1]) > 180)
        return std::nullopt;
    GeoPosition reference{numbers[0], numbers[1], std::nullopt};
    if (numbers.size() == 3)
        reference.altitude = numbers[2];
    return reference;
}

FixError PositionError::Between(const GeoPosition& reference, const GeoPosition& fix)
{
    const bool heights = reference.altitude && fix.altitude;
    // Without both heights the fix is put at the reference's height: the
    // horizontal error is then free of any height difference.
    const double referenceHeight = reference.altitude.value_or(fix.altitude.value_or(0));
    const double fixHeight = heights ? *fix.altitude : referenceHeight;
    const auto from = Ecef(reference.latitude, reference.longitude, referenceHeight);
    const auto to = Ecef(fix.latitude, fix.longitude, fixHeight);
    const double dx = to[0] - from[0];
    const double dy = to[1] - from[1];
    const double dz = to[2] - from[2];
    const double lat = Radians(reference.latitude);
    const double lon = Radians(reference.longitude);
    const double east = -std::sin(lon) * dx + std::cos(lon) * dy;
    const double north = -std::sin(lat) * std::cos(lon) * dx - std::sin(lat) * std::sin(lon) * dy + std::cos(lat) * dz;
    const double up = std::cos(lat) * std::cos(lon) * dx + std::cos(lat) * std::sin(lon) * dy + std::sin(lat) * dz;

    FixError error;
    error.horizontal = std::hypot(east, north);
    if (heights) {
        error.vertical = up;
        error.threeD = std::sqrt(east * east + north * north + up * up);
    }
    return error;
}

std::optional<double> PositionError::Cep(const std::vector<double>& sortedHorizontalErrors, double p)
{
    return TtffStatistics::Percentile(sortedHorizontalErrors, p);
}

} // namespace vantrel
