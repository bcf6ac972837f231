#include "sim/OutputQueue.h"

#include <cerrno>
#include <unistd.h>

namespace vantrel::sim {

void OutputQueue::Send(int fd, std::string_view bytes)
{
    const std::size_t room = kMaxQueued > m_pending.size() ? kMaxQueued - m_pending.size() : 0;
    m_pending.append(bytes.substr(0, room));
    Flush(fd);
}

void OutputQueue::Flush(int fd)
{
    while (fd >= 0 && !m_pending.empty()) {
        const ssize_t n = ::write(fd, m_pending.data(), m_pending.size());
        if (n > 0) {
            m_pending.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
}

} // namespace vantrel::sim
