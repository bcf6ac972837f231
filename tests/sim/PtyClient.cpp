/*
 * Talks to a terminal device through one non-blocking descriptor and one byte buffer. Fill appends
 * what a single read brings, NextLine cuts lines off the front, WaitFor repeats NextLine until a
 * line matches, and ReadFor hands over all that the buffer holds. HungUp puts the bytes it reads
 * there too, so they stay available to the next call. Time-outs run against a steady clock.
 */
#include "sim/PtyClient.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace vantrel::simtest {

// O_NOCTTY keeps the device from becoming the controlling terminal; O_NONBLOCK leaves all waiting
// to poll, which has a time-out.
PtyClient::PtyClient(const std::string& path)
    : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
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

PtyClient::~PtyClient()
{
    ::close(m_fd);
}

void PtyClient::Write(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so done moves on by n; when the queue is full,
        // poll waits up to 100 ms before the next try.
        const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        }
    }
}

bool PtyClient::Fill(std::chrono::milliseconds timeout)
{
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    char buf[4096];
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n <= 0)
        return false;
    m_buffer.append(buf, static_cast<std::size_t>(n));
    return true;
}

std::string PtyClient::ReadFor(std::chrono::milliseconds duration)
{
    const auto end = Clock::now() + duration;
    for (auto now = Clock::now(); now < end; now = Clock::now())
        if (!Fill(std::chrono::duration_cast<std::chrono::milliseconds>(end - now) + std::chrono::milliseconds(1)))
            if (Clock::now() < end)
                ::usleep(1000); // hung up: nothing more will come, but keep to the duration
    // Bytes left over from earlier calls come out first, and the swap leaves the buffer empty.
    std::string text;
    text.swap(m_buffer);
    return text;
}

std::optional<PtyClient::Line> PtyClient::NextLine(std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        // The buffer is searched before the clock is read, so a line already there is returned
        // even with a time-out of zero.
        const std::size_t lf = m_buffer.find('\n');
        if (lf != std::string::npos) {
            Line line{m_buffer.substr(0, lf), Clock::now()};
            m_buffer.erase(0, lf + 1);
            if (!line.text.empty() && line.text.back() == '\r')
                line.text.pop_back();
            return line;
        }
        const auto now = Clock::now();
        if (now >= end)
            return std::nullopt;
        // The cast cuts off fractions: with 0.4 ms left it gives 0, and without the added
        // millisecond poll would return at once and the loop would spin.
        if (!Fill(std::chrono::duration_cast<std::chrono::milliseconds>(end - now) + std::chrono::milliseconds(1)))
            if (Clock::now() < end)
                ::usleep(1000);
    }
}

std::optional<PtyClient::Line> PtyClient::WaitFor(const std::function<bool(const std::string&)>& match,
                                                  std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        // Each call gets only the time still left, so lines that do not match cannot stretch the
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto line = NextLine(left);
        if (!line)
            return std::nullopt;
        if (match(line->text))
            return line;
    }
}

bool PtyClient::HungUp(std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        pollfd p{m_fd, POLLIN, 0};
        ::poll(&p, 1, 50);
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        if (p.revents & POLLIN) {
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            // On Linux, reading a pty whose other side is closed fails with EIO.
            if (n < 0 && errno == EIO)
                return true;
            if (n > 0)
                m_buffer.append(buf, static_cast<std::size_t>(n));
        }
    }
    return false;
}

} // namespace vantrel::simtest
