#pragma once

#include <chrono>
#include <cstddef>

namespace vantrel::sim {

// The pace of a real serial line at a given baud rate (8N1: ten bits a byte).
// A pseudo-terminal carries bytes as fast as they are written; a pacer holds
// the writer to the line's rate, so that a module offering more than the line
// carries fills its queue as a real one would. A rate of 0 means no limit.
//
// The line lends at most kBurst bytes ahead, as a UART's transmit FIFO does,
// so the writer wakes every few milliseconds rather than once a byte.
class LinePacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kBurst = 128;

    explicit LinePacer(int baud = 0);

    bool Paced() const { return m_bytesPerSecond > 0; }
    // Bytes that may go out at `now`.
    std::size_t Allowance(Clock::time_point now);
    // Books bytes that went out.
    void Spend(std::size_t bytes);
    // When `wanted` bytes (at most kBurst) may go out.
    Clock::time_point When(std::size_t wanted) const;

private:
    double m_bytesPerSecond;
    double m_credit;
    Clock::time_point m_updated;
};

} // namespace vantrel::sim
