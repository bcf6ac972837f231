#include "support/Pty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace vantrel {

namespace {

std::chrono::milliseconds Left(Pty::Clock::time_point end)
{
    // One more millisecond, so that a poll never ends just before `end`.
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - Pty::Clock::now()) + std::chrono::milliseconds(1);
}

} // namespace

Pty::Pty()
{
    termios raw{};
    ::cfmakeraw(&raw);
    char name[256] = {};
    if (::openpty(&m_fd, &m_port, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // Not handed to the programs a test starts, which would keep the line open.
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_port, F_SETFD, FD_CLOEXEC);
    m_path = name;
}

Pty::Pty(const std::string& path)
    : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)), m_path(path)
{
    if (m_fd < 0)
        throw std::runtime_error("open " + path + ": " + std::strerror(errno));
    termios tio{};
    ::tcgetattr(m_fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B115200);
    ::tcsetattr(m_fd, TCSANOW, &tio);
    ::tcflush(m_fd, TCIOFLUSH);
}

Pty::~Pty()
{
    HangUp();
    if (m_port >= 0)
        ::close(m_port);
}

void Pty::Send(std::string_view bytes) const
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            throw std::runtime_error(std::string("write to the pseudo-terminal: ") + std::strerror(errno));
        }
    }
}

bool Pty::Fill(std::chrono::milliseconds timeout)
{
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0 || (p.revents & POLLIN) == 0)
        return false;
    char chunk[4096];
    const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
    if (n <= 0)
        return false;
    m_buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::string Pty::TakeBuffer()
{
    std::string bytes;
    bytes.swap(m_buffer);
    return bytes;
}

std::string Pty::Receive(std::chrono::milliseconds quiet)
{
    while (Fill(quiet)) {
    }
    return TakeBuffer();
}

std::string Pty::ReadFor(std::chrono::milliseconds duration)
{
    const auto end = Clock::now() + duration;
    while (Clock::now() < end)
        if (!Fill(Left(end)) && Clock::now() < end)
            ::usleep(1000); // hung up: nothing more will come, but keep to the duration
    return TakeBuffer();
}

std::optional<Pty::Line> Pty::NextLine(std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        const std::size_t lf = m_buffer.find('\n');
        if (lf != std::string::npos) {
            Line line{m_buffer.substr(0, lf), Clock::now()};
            m_buffer.erase(0, lf + 1);
            if (!line.text.empty() && line.text.back() == '\r')
                line.text.pop_back();
            return line;
        }
        if (Clock::now() >= end)
            return std::nullopt;
        if (!Fill(Left(end)) && Clock::now() < end)
            ::usleep(1000);
    }
}

std::optional<Pty::Line> Pty::WaitFor(const std::function<bool(const std::string&)>& match,
                                      std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto line = NextLine(left);
        if (!line || match(line->text))
            return line;
    }
}

bool Pty::HungUp(std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        pollfd p{m_fd, POLLIN, 0};
        ::poll(&p, 1, 50);
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        if (p.revents & POLLIN) {
            char chunk[4096];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n < 0 && errno == EIO)
                return true;
            if (n > 0)
                m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    return false;
}

void Pty::HangUp()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace vantrel
