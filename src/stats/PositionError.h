#pragma once
// Error of a fix against a surveyed reference point.
//
// Both points go to earth-centred coordinates on the WGS-84 ellipsoid and
// their difference is turned into east, north and up at the reference
// (exact, no flat-earth or spherical shortcut). The 2-D error is the
// east-north distance; the 3-D error adds up and needs the altitude of both
// points. Altitudes are taken as heights on the ellipsoid; the station
// compares like with like (both above mean sea level), so the geoid
// separation cancels to well under a millimetre over the distances a fix
// is off by.
//
// CEP50 and CEP95 are the 50th and 95th percentiles (type 7, as in
// TtffStatistics) of the 2-D errors: radii about the reference that hold
// half and 95 % of the fixes.
#include "stats/TrialRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct FixError {
    double horizontal = 0;            // metres
    std::optional<double> vertical;   // metres, up positive
    std::optional<double> threeD;     // metres
};

class PositionError {
public:
    // "LAT,LON" or "LAT,LON,ALT" in degrees and metres; nothing when the text
    // is not that or out of range.
    static std::optional<GeoPosition> ParseReference(const std::string& text);
    static FixError Between(const GeoPosition& reference, const GeoPosition& fix);
    // Percentile of the horizontal errors, sorted in ascending order (0.5 for
    // CEP50); none without any.
    static std::optional<double> Cep(const std::vector<double>& sortedHorizontalErrors, double p);
};

} // namespace vantrel
