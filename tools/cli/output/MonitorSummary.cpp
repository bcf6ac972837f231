#include "MonitorSummary.h"

#include "stats/NumberText.h"

#include <algorithm>

namespace vantrel {

void MonitorSummary::Add(const ReceiverEpoch& epoch)
{
    ++m_epochs;
    if (epoch.fixed) {
        ++m_fixedEpochs;
        if (!m_firstFix)
            m_firstFix = epoch.seconds;
    }
    if (epoch.averageCn0) {
        m_cn0Sum += *epoch.averageCn0;
        ++m_cn0Epochs;
    }
    m_mostUsed = std::max(m_mostUsed, epoch.used);
}

std::string MonitorSummary::Line() const
{
    std::string line = "summary: epochs " + std::to_string(m_epochs) + ", with fix " + std::to_string(m_fixedEpochs);
    line += m_firstFix ? ", first fix " + NumberText::Fixed(*m_firstFix, 1) + " s after Run" : ", no fix";
    if (m_cn0Epochs > 0)
        line += ", mean C/N0 of the used satellites " + NumberText::Fixed(m_cn0Sum / m_cn0Epochs, 1) + " dB-Hz over " +
                std::to_string(m_cn0Epochs) + " epochs";
    line += ", at most " + std::to_string(m_mostUsed) + " satellites used";
    return line;
}

nlohmann::json MonitorSummary::ToJson() const
{
    using nlohmann::json;
    return {{"summary",
             {{"epochs", m_epochs},
              {"fixed_epochs", m_fixedEpochs},
              {"first_fix_s", m_firstFix ? json(*m_firstFix) : json(nullptr)},
              {"mean_cn0_dbhz", m_cn0Epochs > 0 ? json(m_cn0Sum / m_cn0Epochs) : json(nullptr)},
              {"most_used", m_mostUsed}}}};
}

} // namespace vantrel
