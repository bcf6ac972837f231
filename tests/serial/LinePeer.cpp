#include "serial/LinePeer.h"

#include <poll.h>
#include <unistd.h>

using vantrel::Pty;

LinePeer::LinePeer(const Pty& pair, std::vector<std::string> replies)
    : m_pair(pair), m_replies(std::move(replies)), m_thread([this] { Serve(); })
{
}

LinePeer::~LinePeer()
{
    // The stop request must come before the join, or the join would never return.
    m_stop = true;
    m_thread.join();
}

int LinePeer::LinesReceived() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::string LinePeer::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void LinePeer::Serve()
{
    // Holds a line that arrives in pieces until its CR LF is complete.
    std::string pending;
    while (!m_stop) {
        pollfd fd{m_pair.Fd(), POLLIN, 0};
        // A short poll, so that the destructor's stop request is seen soon.
        if (::poll(&fd, 1, 20) <= 0 || (fd.revents & POLLIN) == 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(m_pair.Fd(), chunk, sizeof chunk);
        if (n <= 0)
            continue;
        pending.append(chunk, static_cast<std::size_t>(n));
        {
            std::lock_guard lock(m_mutex);
            m_received.append(chunk, static_cast<std::size_t>(n));
        }
        for (std::size_t end = pending.find("\r\n"); end != std::string::npos; end = pending.find("\r\n")) {
            pending.erase(0, end + 2);
            int lineIndex = 0;
            {
                std::lock_guard lock(m_mutex);
                lineIndex = m_lines++;
            }
            // The lock is released by now, so a slow send does not block the getters.
            Answer(lineIndex);
        }
    }
}

void LinePeer::Answer(int lineIndex)
{
    if (m_replies.empty())
        return;
    const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(lineIndex), m_replies.size() - 1);
    if (!m_replies[index].empty())
        m_pair.Send(m_replies[index]);
}
