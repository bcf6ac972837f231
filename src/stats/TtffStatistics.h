#pragma once
// TTFF statistics over trial records.
//
// Definitions: the p-th percentile interpolates linearly between the order
// statistics at rank h = (n - 1) p (Hyndman and Fan type 7, as numpy's
// default and PERCENTILE.INC), so the median is the middle value or the mean
// of the two middle values; the standard deviation is the sample one (n - 1
// in the denominator, 0 for a single value). TTFF figures are over passed
// trials only; a timeout counts as a trial and not as a pass.
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct TtffSummary {
    std::string label; // the start type, or what the records were grouped by
    int trials = 0;
    int passes = 0;
    int timeouts = 0;
    double successRate = 0; // passes / trials, 0 without trials
    // Over the passes; none without one.
    std::optional<double> min, median, mean, p95, max, stddev;
};

class TtffStatistics {
public:
    // The p-th percentile (0..1) of values sorted in ascending order; none
    // when empty.
    static std::optional<double> Percentile(const std::vector<double>& sortedValues, double p);
    static std::optional<double> StandardDeviation(const std::vector<double>& values);

    // One summary, under the label, of `trials` trials whose passes fixed
    // after these TTFFs (in any order); the other trials timed out.
    static TtffSummary Summarise(std::vector<double> passTtffs, int trials, const std::string& label);
};

} // namespace vantrel
