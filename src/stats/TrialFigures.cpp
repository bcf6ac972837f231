#include "stats/TrialFigures.h"

#include "stats/PositionError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vantrel {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

} // namespace

std::uint32_t TrialFigures::Labels::IndexOf(const std::string& label)
{
    const auto [at, added] = index.try_emplace(label, static_cast<std::uint32_t>(labels.size()));
    if (added)
        labels.push_back(label);
    return at->second;
}

void TrialFigures::Add(const TrialRecord& judged, const std::string& station, std::optional<double> horizontalError)
{
    m_trials.push_back({judged.passed && judged.ttff ? *judged.ttff : kNone, horizontalError.value_or(kNone),
                        m_startTypes.IndexOf(judged.startType), m_stations.IndexOf(station)});
}

TrialGroup TrialFigures::Group(const std::string& label, const std::uint32_t* first, const std::uint32_t* last) const
{
    // Reserved to the group's size, and each freed before the next: a
    // vector that grows by doubling would hold two copies for a moment.
    TrialGroup group;
    std::vector<double> ttffs;
    ttffs.reserve(static_cast<std::size_t>(last - first));
    for (const std::uint32_t* at = first; at != last; ++at) {
        if (!std::isnan(m_trials[*at].ttff))
            ttffs.push_back(m_trials[*at].ttff);
    }
    group.summary = TtffStatistics::Summarise(std::move(ttffs), static_cast<int>(last - first), label);
    std::vector<double> errors;
    errors.reserve(static_cast<std::size_t>(last - first));
    for (const std::uint32_t* at = first; at != last; ++at) {
        if (!std::isnan(m_trials[*at].horizontal))
            errors.push_back(m_trials[*at].horizontal);
    }
    std::sort(errors.begin(), errors.end());
    group.fixesWithError = errors.size();
    group.cep50 = PositionError::Cep(errors, 0.5);
    group.cep95 = PositionError::Cep(errors, 0.95);
    return group;
}

std::vector<TrialGroup> TrialFigures::Groups(const Labels& labels, std::uint32_t Trial::*member) const
{
    std::vector<std::uint32_t> order(m_trials.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return m_trials[a].*member < m_trials[b].*member; });
    std::vector<TrialGroup> groups;
    const std::uint32_t* first = order.data();
    const std::uint32_t* const end = order.data() + order.size();
    for (std::uint32_t label = 0; label < labels.labels.size(); ++label) {
        const std::uint32_t* last = first;
        while (last != end && m_trials[*last].*member == label)
            ++last;
        groups.push_back(Group(labels.labels[label], first, last));
        first = last;
    }
    return groups;
}

std::vector<TrialGroup> TrialFigures::PerStartType() const
{
    return Groups(m_startTypes, &Trial::startType);
}

std::vector<TrialGroup> TrialFigures::PerStation() const
{
    return Groups(m_stations, &Trial::station);
}

TrialGroup TrialFigures::Overall() const
{
    std::vector<std::uint32_t> all(m_trials.size());
    std::iota(all.begin(), all.end(), 0u);
    return Group("all", all.data(), all.data() + all.size());
}

std::vector<std::vector<double>> TrialFigures::PassTtffsPerStartType() const
{
    std::vector<std::vector<double>> ttffs(m_startTypes.labels.size());
    for (const Trial& t : m_trials) {
        if (!std::isnan(t.ttff))
            ttffs[t.startType].push_back(t.ttff);
    }
    return ttffs;
}

double TrialFigures::MaxTtff() const
{
    double longest = 0;
    for (const Trial& t : m_trials) {
        if (!std::isnan(t.ttff))
            longest = std::max(longest, t.ttff);
    }
    return longest;
}

int TrialFigures::Within(double seconds) const
{
    return static_cast<int>(
        std::count_if(m_trials.begin(), m_trials.end(), [&](const Trial& t) { return t.ttff <= seconds; }));
}

} // namespace vantrel
