#include "sim/LinePacer.h"

#include <algorithm>
#include <limits>

namespace vantrel::sim {

LinePacer::LinePacer(int baud)
    : m_bytesPerSecond(baud > 0 ? baud / 10.0 : 0.0), m_credit(static_cast<double>(kBurst)), m_updated(Clock::now())
{
}

std::size_t LinePacer::Allowance(Clock::time_point now)
{
    if (!Paced())
        return std::numeric_limits<std::size_t>::max();
    const double elapsed = std::chrono::duration<double>(now - m_updated).count();
    m_credit = std::min(static_cast<double>(kBurst), m_credit + std::max(0.0, elapsed) * m_bytesPerSecond);
    m_updated = now;
    return static_cast<std::size_t>(m_credit);
}

void LinePacer::Spend(std::size_t bytes)
{
    if (Paced())
        m_credit -= static_cast<double>(bytes);
}

LinePacer::Clock::time_point LinePacer::When(std::size_t wanted) const
{
    const double missing = static_cast<double>(std::min(wanted, kBurst)) - m_credit;
    if (!Paced() || missing <= 0)
        return m_updated;
    return m_updated + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(missing / m_bytesPerSecond));
}

} // namespace vantrel::sim
