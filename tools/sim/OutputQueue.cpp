#include "sim/OutputQueue.h"

#include "sim/SentLog.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace vantrel::sim {

void OutputQueue::Send(int fd, std::string_view bytes)
{
    const std::size_t room = kMaxQueued > m_pending.size() ? kMaxQueued - m_pending.size() : 0;
    const std::string_view taken = bytes.substr(0, room);
    m_pending.append(taken);
    m_accepted += taken.size();
    Flush(fd);
}

bool OutputQueue::ReadyToWrite(Clock::time_point now)
{
    return WantsWrite() && m_pacer.Allowance(now) > 0;
}

void OutputQueue::Flush(int fd)
{
    while (fd >= 0 && !m_pending.empty()) {
        const std::size_t allowed = std::min(m_pending.size(), m_pacer.Allowance(Clock::now()));
        if (allowed == 0)
            return;
        const ssize_t n = ::write(fd, m_pending.data(), allowed);
        if (n > 0) {
            const auto sent = static_cast<std::size_t>(n);
            if (m_sentLog)
                m_sentLog->Record(std::string_view(m_pending).substr(0, sent));
            m_pacer.Spend(sent);
            m_written += sent;
            m_pending.erase(0, sent);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
}

} // namespace vantrel::sim
