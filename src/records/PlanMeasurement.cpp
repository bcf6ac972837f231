/*
 * Maps the measurement names a plan may use to functions that draw figures from a run's trials.
 * Find looks a name up in a constant table, and the caller then calls the entry's values with the
 * trials and the optional reference position. All those functions share one signature, so some
 * ignore the reference. An empty result means there was nothing to measure, which differs from a
 * figure of 0.
 */
#include "records/PlanMeasurement.h"

#include "stats/PositionError.h"
#include "stats/TtffStatistics.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace vantrel {

namespace {

using Trials = std::vector<TrialRecord>;
using Reference = std::optional<GeoPosition>;

std::vector<double> OneOrNone(const std::optional<double>& value)
{
    return value ? std::vector<double>{*value} : std::vector<double>{};
}

// Sorted, as the percentiles take them.
std::vector<double> PassedTtffs(const Trials& trials, const Reference& /*reference*/)
{
    // A failed trial is left out even if it has a TTFF.
    std::vector<double> ttffs;
    for (const TrialRecord& trial : trials)
        if (trial.passed && trial.ttff)
            ttffs.push_back(*trial.ttff);
    std::sort(ttffs.begin(), ttffs.end());
    return ttffs;
}

std::vector<double> MedianTtff(const Trials& trials, const Reference& reference)
{
    return OneOrNone(TtffStatistics::Percentile(PassedTtffs(trials, reference), 0.5));
}

std::vector<double> P95Ttff(const Trials& trials, const Reference& reference)
{
    return OneOrNone(TtffStatistics::Percentile(PassedTtffs(trials, reference), 0.95));
}

std::vector<double> SuccessRate(const Trials& trials, const Reference& reference)
{
    // No trials gives no figure rather than a rate of 0, and avoids a share of nothing.
    if (trials.empty())
        return {};
    // Counts failed trials too: 9 passed TTFFs out of 10 trials make 0.9.
    const int count = static_cast<int>(trials.size());
    return {TtffStatistics::Summarise(PassedTtffs(trials, reference), count, {}).successRate};
}

std::vector<double> MeanCn0(const Trials& trials, const Reference& /*reference*/)
{
    // Takes failed trials as well, and divides by the values found, not by the trials: 40, 44 and
    // one trial without a value give 42.
    std::vector<double> cn0s;
    for (const TrialRecord& trial : trials)
        if (trial.averageCn0)
            cn0s.push_back(*trial.averageCn0);
    if (cn0s.empty())
        return {};
    return {std::accumulate(cn0s.begin(), cn0s.end(), 0.0) / static_cast<double>(cn0s.size())};
}

std::vector<double> HorizontalErrors(const Trials& trials, const Reference& reference)
{
    std::vector<double> errors;
    if (!reference)
        return errors;
    // Needs only a first fix, so a trial that failed but got one counts too.
    for (const TrialRecord& trial : trials)
        if (trial.firstFix)
            errors.push_back(PositionError::Between(*reference, *trial.firstFix).horizontal);
    return errors;
}

std::vector<double> UsedSatellites(const Trials& trials, const Reference& /*reference*/)
{
    std::vector<double> counts;
    for (const TrialRecord& trial : trials)
        if (trial.passed)
            counts.push_back(trial.usedSatellites);
    return counts;
}

// Each row follows the field order of PlanMeasurement. Keep the array size equal to the number of
// rows: a spare entry would have a null name, which Find must not compare.
constexpr std::array<PlanMeasurement, 7> kMeasurements = {{
    {"ttff.each", "s", "TTFF", " s", 1, false, PassedTtffs},
    {"ttff.p50", "s", "TTFF p50", " s", 1, false, MedianTtff},
    {"ttff.p95", "s", "TTFF p95", " s", 1, false, P95Ttff},
    {"success.rate", "share", "Success rate", "", 2, false, SuccessRate},
    {"cn0.mean", "dB-Hz", "C/N0 mean", " dB-Hz", 1, false, MeanCn0},
    {"error.horizontal", "m", "Horizontal error", " m", 1, true, HorizontalErrors},
    {"satellites.used", "count", "Satellites used", "", 0, false, UsedSatellites},
}};

} // namespace

const PlanMeasurement* PlanMeasurement::Find(std::string_view name)
{
    // Compares whole names and case, so "TTFF.p50" finds nothing.
    const auto found = std::find_if(kMeasurements.begin(), kMeasurements.end(),
                                    [&](const PlanMeasurement& m) { return name == m.name; });
    // Points into the static table, so the caller may keep the pointer and must not free it.
    return found == kMeasurements.end() ? nullptr : &*found;
}

} // namespace vantrel
