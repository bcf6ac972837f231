#pragma once

#include "sim/LinePacer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::sim {

class SentLog;

// Bytes waiting to go out on a non-blocking descriptor. The owner's poll loop
// asks for POLLOUT while ReadyToWrite() and calls Flush() when it comes, and
// wakes at NextWrite() while a paced line holds bytes back. When the far side
// reads nothing for a long time, or the line carries less than is offered, the
// queue stops growing at kMaxQueued and newer bytes are dropped, as a UART
// overrun would drop them.
class OutputQueue {
public:
    using Clock = LinePacer::Clock;

    void Send(int fd, std::string_view bytes);
    void Flush(int fd);
    bool WantsWrite() const { return !m_pending.empty(); }
    // Bytes wait and the line's pace lets some go now.
    bool ReadyToWrite(Clock::time_point now);
    // When the line's pace lets the next bytes go.
    Clock::time_point NextWrite() const { return m_pacer.When(m_pending.size()); }
    std::size_t Size() const { return m_pending.size(); }
    // Bytes taken into the queue, and bytes written out, since it was made:
    // the byte queued as number N has gone out once Written() > N.
    std::uint64_t Accepted() const { return m_accepted; }
    std::uint64_t Written() const { return m_written; }
    void Clear() { m_pending.clear(); }

    // Every byte written from now on is also recorded there (the caller keeps
    // the record alive).
    void RecordTo(SentLog* log) { m_sentLog = log; }
    void SetPacer(const LinePacer& pacer) { m_pacer = pacer; }

    static constexpr std::size_t kMaxQueued = 64 * 1024;

private:
    std::string m_pending;
    std::uint64_t m_accepted = 0;
    std::uint64_t m_written = 0;
    SentLog* m_sentLog = nullptr;
    LinePacer m_pacer;
};

} // namespace vantrel::sim
