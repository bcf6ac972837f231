#pragma once
// A pseudo-terminal in a test, standing in for a serial line. Either a new
// pair, raw from the start so that nothing is echoed before the port under
// test sets its own line settings: the code under test opens Path() and the
// test plays the device on the other side. Or a terminal another program made
// (the simulator's ports, its null-modem pairs), opened by the test as the
// station opens a serial port.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class Pty {
public:
    using Clock = std::chrono::steady_clock;

    // A new pair. Throws std::runtime_error when none can be made.
    Pty();
    // The terminal at `path`, raw at 115200 baud with its input flushed.
    // Throws std::runtime_error when it cannot be opened.
    explicit Pty(const std::string& path);
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // The port: the far side of a new pair, or the terminal opened.
    const std::string& Path() const { return m_path; }
    // The test's side.
    int Fd() const { return m_fd; }
    // A new pair's port side as the test holds it, to look at the line
    // settings the code under test applied; -1 for an opened terminal.
    int PortFd() const { return m_port; }

    // Writes all of `bytes`, waiting while the line is full.
    void Send(std::string_view bytes) const;
    // Everything that came, collected until the line has been quiet for `quiet`.
    std::string Receive(std::chrono::milliseconds quiet);
    // Everything that comes within `duration`.
    std::string ReadFor(std::chrono::milliseconds duration);

    // The next line (without its CR LF) and when it arrived; none when no
    // line came within the time-out.
    struct Line {
        std::string text;
        Clock::time_point arrived;
    };
    std::optional<Line> NextLine(std::chrono::milliseconds timeout);
    // The first line for which `match` holds, dropping the others on the way.
    std::optional<Line> WaitFor(const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout);

    // True when the far side has hung up within `timeout` (the port was
    // closed under the test).
    bool HungUp(std::chrono::milliseconds timeout);
    // Closes the test's side, as a pulled adapter or an ended peer program does.
    void HangUp();

private:
    // Reads once, waiting up to `timeout`; false on hang-up or nothing read.
    bool Fill(std::chrono::milliseconds timeout);
    // What is buffered, handed over and emptied.
    std::string TakeBuffer();

    int m_fd = -1;
    int m_port = -1;
    std::string m_path;
    std::string m_buffer;
};

} // namespace vantrel
