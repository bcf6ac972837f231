#pragma once
// What a test plan's limits can measure, in one table: the name a plan
// gives, the unit, the label a verdict's reason shows, and the values a
// run's trials give. The figures come from the statistics code
// (TtffStatistics, PositionError); nothing here computes them anew.
//
//   ttff.each         s      every passed trial's TTFF
//   ttff.p50          s      the median TTFF over passed trials
//   ttff.p95          s      the 95th percentile TTFF over passed trials
//   success.rate      share  passes / trials, a share from 0 to 1 (not %)
//   cn0.mean          dB-Hz  the mean of the trials' average C/N0 at the fix
//   error.horizontal  m      every first fix's horizontal error against the
//                            plan's reference position
//   satellites.used   count  every passed trial's used satellites
//
// The measurements of every trial (ttff.each, error.horizontal,
// satellites.used) must each meet the limit, so their figure is the trial
// that meets it least: under <= the largest value, under >= the smallest,
// under "in" the one nearest to a bound or furthest beyond one. For the
// usual limits that is the slowest TTFF, the largest error, the fewest
// satellites.
#include "stats/TrialRecord.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vantrel {

struct PlanMeasurement {
    using Values = std::vector<double> (*)(const std::vector<TrialRecord>& trials,
                                           const std::optional<GeoPosition>& reference);

    const char* name;   // as a plan names it, e.g. "ttff.p95"
    const char* unit;   // "s", "share", "dB-Hz", "m", "count"
    const char* label;  // in a verdict's reason, e.g. "TTFF p95"
    const char* suffix; // after a figure in a reason, e.g. " s"; none for a share or a count
    int decimals;       // of a figure in a reason
    bool needsReference; // the plan must give a reference position
    // The run's figure (one value), or one value per trial it was taken in;
    // none when the trials gave none.
    Values values;

    // The measurement a plan names (exactly, in lower case); none when
    // unknown.
    static const PlanMeasurement* Find(std::string_view name);
};

} // namespace vantrel
