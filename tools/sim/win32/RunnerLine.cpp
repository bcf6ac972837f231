#include "sim/RunnerLine.h"

#include "serial/CMySerial.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>

namespace vantrel::sim {

namespace {

constexpr std::uint32_t kBaudWithoutColon = 115200;

std::string PortName(const std::string& nmeaPort)
{
    return nmeaPort.substr(0, nmeaPort.rfind(':'));
}

std::uint32_t Baud(const std::string& nmeaPort)
{
    const auto colon = nmeaPort.rfind(':');
    if (colon == std::string::npos)
        return kBaudWithoutColon;
    const char* first = nmeaPort.data() + colon + 1;
    const char* last = nmeaPort.data() + nmeaPort.size();
    std::uint32_t baud = 0;
    const auto [end, error] = std::from_chars(first, last, baud);
    if (error != std::errc() || end != last)
        throw std::runtime_error("NMEA port " + nmeaPort + " has no baud rate after the colon");
    return baud;
}

// Reads and drops what the station sends while the line is served, and so
// learns that the port is lost. Its end closes the port, which ends a read
// in progress at once.
class Drain {
public:
    explicit Drain(CMySerial& port) : m_port(port), m_thread([this] { Run(); }) {}
    ~Drain()
    {
        m_serving = false;
        m_port.Close();
        m_thread.join();
    }
    Drain(const Drain&) = delete;
    Drain& operator=(const Drain&) = delete;

private:
    void Run()
    {
        std::array<char, 1024> discard;
        while (m_serving && !m_port.Lost())
            m_port.Read(discard.data(), discard.size());
    }

    CMySerial& m_port;
    std::atomic<bool> m_serving{true};
    std::thread m_thread;
};

} // namespace

struct RunnerLine::Port {
    CMySerial serial;
};

RunnerLine::RunnerLine(const std::string& nmeaPort) : m_port(std::make_unique<Port>())
{
    const std::string name = PortName(nmeaPort);
    if (!m_port->serial.Open(name, Baud(nmeaPort)))
        throw std::runtime_error("NMEA port " + name + " cannot be opened: " + m_port->serial.LastOpenError());
}

RunnerLine::~RunnerLine() = default;

// A write waits until the line has taken the epoch; one that nobody reads
// gives up after the serial layer's write time-out, and the loop goes on.
int RunnerLine::Serve(GpsEngine& engine, const StopSignal& stop)
{
    using Clock = GpsEngine::Clock;
    CMySerial& port = m_port->serial;
    const Drain drain(port);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= engine.NextEpoch()) {
            const std::string epoch = engine.TakeEpoch(now);
            port.Write(epoch.data(), epoch.size());
            engine.EpochSent(Clock::now());
        }
        if (port.Lost())
            return 1;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(engine.NextEpoch() - Clock::now());
        if (stop.WaitFor(std::max(wait, std::chrono::milliseconds(0))))
            return 0;
    }
}

} // namespace vantrel::sim
