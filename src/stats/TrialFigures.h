#pragma once
// What a report's statistics, verdict and chart take from its trials: for
// each trial its judged TTFF, the horizontal error of its first fix and its
// start type and station, some twenty bytes. A report of a million trials is
// judged from these without holding its records.
#include "stats/TrialRecord.h"
#include "stats/TtffStatistics.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantrel {

// The statistics of one group of trials, with the position errors of their fixes.
struct TrialGroup {
    TtffSummary summary;
    std::size_t fixesWithError = 0;
    std::optional<double> cep50; // metres; none without a fix error
    std::optional<double> cep95;
};

class TrialFigures {
public:
    // `judged` carries the TTFF that judges it; `horizontalError` is the
    // error of its first fix in metres, when known.
    void Add(const TrialRecord& judged, const std::string& station, std::optional<double> horizontalError);

    std::size_t Trials() const { return m_trials.size(); }
    // Start types and stations in the order they first appear.
    const std::vector<std::string>& StartTypes() const { return m_startTypes.labels; }
    const std::vector<std::string>& Stations() const { return m_stations.labels; }

    std::vector<TrialGroup> PerStartType() const;
    std::vector<TrialGroup> PerStation() const;
    TrialGroup Overall() const;
    // The passes' TTFFs of each start type of StartTypes(), in trial order.
    std::vector<std::vector<double>> PassTtffsPerStartType() const;
    // The longest TTFF of a pass; 0 without one.
    double MaxTtff() const;
    // Passes that fixed within the seconds.
    int Within(double seconds) const;

private:
    struct Trial {
        double ttff;       // NaN for a timeout
        double horizontal; // NaN without a fix error
        std::uint32_t startType;
        std::uint32_t station;
    };
    struct Labels {
        std::vector<std::string> labels;
        std::unordered_map<std::string, std::uint32_t> index;
        std::uint32_t IndexOf(const std::string& label);
    };

    // The group of the trials at these places of m_trials.
    TrialGroup Group(const std::string& label, const std::uint32_t* first, const std::uint32_t* last) const;
    // One group per label of `member` (startType or station): the trials are
    // ordered by it once, so that many labels cost no more than a few.
    std::vector<TrialGroup> Groups(const Labels& labels, std::uint32_t Trial::*member) const;

    // Grown in blocks: a million trials never move to a doubled copy.
    std::deque<Trial> m_trials;
    Labels m_startTypes;
    Labels m_stations;
};

} // namespace vantrel
