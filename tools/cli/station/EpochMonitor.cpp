#include "EpochMonitor.h"

#include <utility>

namespace vantrel {

void EpochMonitor::Attach(vantrel::Station& station)
{
    m_start = Clock::now();
    station.Subscribe(*this);
}

std::vector<ReceiverEpoch> EpochMonitor::TakeEpochs()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_completed, {});
}

void EpochMonitor::OnReceiver(const ReceiverState& state, unsigned /*updated*/)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
    ReceiverEpoch now = ReceiverEpoch::FromState(state, seconds);
    if (m_current && now.utc != m_current->utc) {
        std::lock_guard lock(m_mutex);
        m_completed.push_back(std::move(*m_current));
    }
    if (now.HasTime())
        m_current = std::move(now);
    else
        m_current.reset();
}

} // namespace vantrel
