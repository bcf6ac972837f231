#include "sim/RunnerLine.h"

#include "sim/OutputQueue.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace vantrel::sim {

namespace {

std::string PortPath(const std::string& nmeaPort)
{
    std::string port = nmeaPort.substr(0, nmeaPort.rfind(':'));
    if (port.find('/') == std::string::npos)
        port = "/dev/" + port;
    return port;
}

} // namespace

struct RunnerLine::Port {
    int fd = -1;
    OutputQueue out;
};

RunnerLine::RunnerLine(const std::string& nmeaPort) : m_port(std::make_unique<Port>())
{
    const std::string port = PortPath(nmeaPort);
    m_port->fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_port->fd < 0)
        throw std::runtime_error("NMEA port " + port + " cannot be opened: " + std::strerror(errno));
    termios tio{};
    if (::tcgetattr(m_port->fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B115200);
        ::tcsetattr(m_port->fd, TCSANOW, &tio);
    }
}

RunnerLine::~RunnerLine()
{
    if (m_port->fd >= 0)
        ::close(m_port->fd);
}

int RunnerLine::Serve(GpsEngine& engine, const StopSignal& stop)
{
    using Clock = GpsEngine::Clock;
    const int fd = m_port->fd;
    OutputQueue& out = m_port->out;
    for (;;) {
        Clock::time_point now = Clock::now();
        if (now >= engine.NextEpoch()) {
            out.Send(fd, engine.TakeEpoch(now));
            engine.EpochSent(Clock::now());
        }
        pollfd fds[2] = {{stop.Fd(), POLLIN, 0},
                         {fd, static_cast<short>(POLLIN | (out.WantsWrite() ? POLLOUT : 0)), 0}};
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(engine.NextEpoch() - Clock::now());
        if (::poll(fds, 2, static_cast<int>(std::max<long long>(wait.count(), 0))) < 0 && errno != EINTR)
            return 1;
        if (fds[0].revents & POLLIN)
            return 0;
        if (fds[1].revents & (POLLHUP | POLLERR))
            return 1;
        if (fds[1].revents & POLLOUT)
            out.Flush(fd);
        if (fds[1].revents & POLLIN) {
            char discard[1024];
            [[maybe_unused]] const ssize_t n = ::read(fd, discard, sizeof discard);
        }
    }
}

} // namespace vantrel::sim
