#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::simtest {

// The station's side of a simulated port, opened with plain termios (raw,
// 115200) and its input flushed, as the station opens a serial port.
class PtyClient {
public:
    using Clock = std::chrono::steady_clock;

    explicit PtyClient(const std::string& path);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    void Write(const std::string& text);

    // Everything that arrives within the given time.
    std::string ReadFor(std::chrono::milliseconds duration);

    // The next line (without its CR LF) and when it arrived; none when no
    // line came within the time-out.
    struct Line {
        std::string text;
        Clock::time_point arrived;
    };
    std::optional<Line> NextLine(std::chrono::milliseconds timeout);

    // The first line for which `match` holds, dropping the others on the way.
    std::optional<Line> WaitFor(const std::function<bool(const std::string&)>& match,
                                std::chrono::milliseconds timeout);

    // True when the far side has hung up (the port was closed under us).
    bool HungUp(std::chrono::milliseconds timeout);

private:
    // Reads once (waiting up to `timeout`); false on hang-up or nothing read.
    bool Fill(std::chrono::milliseconds timeout);

    int m_fd;
    std::string m_buffer;
};

} // namespace vantrel::simtest
