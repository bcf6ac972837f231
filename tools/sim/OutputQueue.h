#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::sim {

// Bytes waiting to go out on a non-blocking descriptor. The owner's poll loop
// asks for POLLOUT while WantsWrite() and calls Flush() when it comes. When the
// far side reads nothing for a long time the queue stops growing at kMaxQueued
// and newer bytes are dropped, as a UART overrun would drop them.
class OutputQueue {
public:
    void Send(int fd, std::string_view bytes);
    void Flush(int fd);
    bool WantsWrite() const { return !m_pending.empty(); }
    std::size_t Size() const { return m_pending.size(); }
    void Clear() { m_pending.clear(); }

    static constexpr std::size_t kMaxQueued = 64 * 1024;

private:
    std::string m_pending;
};

} // namespace vantrel::sim
