#include "stats/PositionError.h"

#include <gtest/gtest.h>

#include <cmath>

using vantrel::FixError;
using vantrel::GeoPosition;
using vantrel::PositionError;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The point `east` and `north` metres from the reference (and `up` higher),
// from the WGS-84 radii of curvature: exact to well under a millimetre for
// offsets of metres.
GeoPosition Offset(const GeoPosition& from, double east, double north, double up)
{
    const double a = 6378137.0;
    const double f = 1 / 298.257223563;
    const double e2 = f * (2 - f);
    const double lat = from.latitude * kPi / 180;
    const double w = 1 - e2 * std::sin(lat) * std::sin(lat);
    const double meridian = a * (1 - e2) / std::pow(w, 1.5);
    const double primeVertical = a / std::sqrt(w);
    return {from.latitude + north / meridian * 180 / kPi,
            from.longitude + east / (primeVertical * std::cos(lat)) * 180 / kPi,
            from.altitude ? std::optional<double>(*from.altitude + up) : std::nullopt};
}

TEST(PositionError, ErrorsOfKnownOffsets)
{
    const struct {
        const char* name;
        GeoPosition reference;
        double east, north, up;
        double horizontal;
        std::optional<double> threeD;
    } rows[] = {
        {"due north", {48.1173, 11.5167, 545.4}, 0, 10, 0, 10, 10},
        {"north-east and up", {48.1173, 11.5167, 545.4}, 3, 4, 12, 5, 13},
        {"southern hemisphere, west", {-33.86, -151.2, 20}, -6, -8, 0, 10, 10},
        {"at the equator", {0, 0, 0}, 1, 0, 0, 1, 1},
        {"no reference height: 2-D only", {48.1173, 11.5167, std::nullopt}, 3, 4, 0, 5, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FixError error =
            PositionError::Between(row.reference, Offset(row.reference, row.east, row.north, row.up));
        EXPECT_NEAR(error.horizontal, row.horizontal, 1e-3);
        ASSERT_EQ(error.threeD.has_value(), row.threeD.has_value());
        if (row.threeD) {
            EXPECT_NEAR(*error.threeD, *row.threeD, 1e-3);
            EXPECT_NEAR(*error.vertical, row.up, 1e-3);
        }
    }
}

TEST(PositionError, CepOfAConstructedScatter)
{
    // Ten fixes 1 to 10 m from the reference (in ascending order, as Cep
    // takes them), all around it: CEP50 is the
    // median radius 5.5 m, CEP95 the radius at rank 8.55, 9.55 m.
    const GeoPosition reference{48.1173, 11.5167, 545.4};
    std::vector<double> errors;
    for (int i = 1; i <= 10; ++i) {
        const double bearing = i * 2 * kPi / 10;
        errors.push_back(
            PositionError::Between(reference, Offset(reference, i * std::sin(bearing), i * std::cos(bearing), 0))
                .horizontal);
    }
    EXPECT_NEAR(*PositionError::Cep(errors, 0.5), 5.5, 1e-3);
    EXPECT_NEAR(*PositionError::Cep(errors, 0.95), 9.55, 1e-3);
    EXPECT_FALSE(PositionError::Cep({}, 0.5));
}

TEST(PositionError, ParsesReferences)
{
    const struct {
        const char* text;
        bool valid;
        bool altitude;
    } rows[] = {
        {"48.1173,11.5167", true, false}, {"48.1173,11.5167,545.4", true, true}, {"-33.86,-151.2,-5", true, true},
        {"48.1173", false, false},        {"91,0", false, false},                {"0,181", false, false},
        {"48.1,11.5,1,2", false, false},  {"48.1;11.5", false, false},          {"a,b", false, false},
        {"", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto reference = PositionError::ParseReference(row.text);
        ASSERT_EQ(reference.has_value(), row.valid);
        if (row.valid) {
            EXPECT_EQ(reference->altitude.has_value(), row.altitude);
        }
    }
}

} // namespace
