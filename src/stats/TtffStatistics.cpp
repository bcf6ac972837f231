#include "stats/TtffStatistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

std::optional<double> TtffStatistics::Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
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

TtffSummary TtffStatistics::Summarise(const std::vector<TrialRecord>& records, const std::string& label)
{
    TtffSummary summary;
    summary.label = label;
    std::vector<double> ttffs;
    for (const TrialRecord& record : records) {
        ++summary.trials;
        if (record.passed && record.ttff) {
            ++summary.passes;
            ttffs.push_back(*record.ttff);
        } else {
            ++summary.timeouts;
        }
    }
    if (summary.trials > 0)
        summary.successRate = static_cast<double>(summary.passes) / summary.trials;
    if (ttffs.empty())
        return summary;
    summary.min = *std::min_element(ttffs.begin(), ttffs.end());
    summary.max = *std::max_element(ttffs.begin(), ttffs.end());
    summary.mean = std::accumulate(ttffs.begin(), ttffs.end(), 0.0) / static_cast<double>(ttffs.size());
    summary.median = Percentile(ttffs, 0.5);
    summary.p95 = Percentile(ttffs, 0.95);
    summary.stddev = StandardDeviation(ttffs);
    return summary;
}

std::vector<TtffSummary> TtffStatistics::PerStartType(const std::vector<TrialRecord>& records)
{
    std::vector<std::string> types;
    for (const TrialRecord& record : records) {
        if (std::find(types.begin(), types.end(), record.startType) == types.end())
            types.push_back(record.startType);
    }
    std::vector<TtffSummary> summaries;
    for (const std::string& type : types) {
        std::vector<TrialRecord> ofType;
        std::copy_if(records.begin(), records.end(), std::back_inserter(ofType),
                     [&](const TrialRecord& record) { return record.startType == type; });
        summaries.push_back(Summarise(ofType, type));
    }
    return summaries;
}
