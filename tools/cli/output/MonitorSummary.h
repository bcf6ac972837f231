#pragma once
// What a monitor saw, over all its epochs: how many, how many with a fix,
// when the first fix came, and the mean of the epochs' average C/N0 of the
// used satellites.
#include "ReceiverEpoch.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vantrel {

class MonitorSummary {
public:
    void Add(const ReceiverEpoch& epoch);

    int Epochs() const { return m_epochs; }
    // "summary: epochs N, with fix N, first fix S s after Run, ..."
    std::string Line() const;
    nlohmann::json ToJson() const;

private:
    int m_epochs = 0;
    int m_fixedEpochs = 0;
    std::optional<double> m_firstFix; // seconds since the monitor began
    double m_cn0Sum = 0;
    int m_cn0Epochs = 0;
    int m_mostUsed = 0;
};

} // namespace vantrel
