#include "stats/TtffStatistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vantrel {

std::optional<double> TtffStatistics::Percentile(const std::vector<double>& values, double p)
{
    if (values.empty())
        return std::nullopt;
    const double rank = (static_cast<double>(values.size()) - 1) * std::clamp(p, 0.0, 1.0);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (rank - static_cast<double>(below)) * (values[above] - values[below]);
}

std::optional<double> TtffStatistics::StandardDeviation(const std::vector<double>& values)
{
    if (values.empty())
        return std::nullopt;
    if (values.size() == 1)
        return 0.0;
    const double n = static_cast<double>(values.size());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    double squares = 0;
    for (const double value : values)
        squares += (value - mean) * (value - mean);
    return std::sqrt(squares / (n - 1));
}

TtffSummary TtffStatistics::Summarise(std::vector<double> passTtffs, int trials, const std::string& label)
{
    TtffSummary summary;
    summary.label = label;
    summary.trials = trials;
    summary.passes = static_cast<int>(passTtffs.size());
    summary.timeouts = trials - summary.passes;
    if (trials > 0)
        summary.successRate = static_cast<double>(summary.passes) / trials;
    if (passTtffs.empty())
        return summary;
    // Sorted once, in place: a report of a million trials holds one copy.
    std::sort(passTtffs.begin(), passTtffs.end());
    summary.min = passTtffs.front();
    summary.max = passTtffs.back();
    summary.mean = std::accumulate(passTtffs.begin(), passTtffs.end(), 0.0) / static_cast<double>(passTtffs.size());
    summary.median = Percentile(passTtffs, 0.5);
    summary.p95 = Percentile(passTtffs, 0.95);
    summary.stddev = StandardDeviation(passTtffs);
    return summary;
}

} // namespace vantrel
