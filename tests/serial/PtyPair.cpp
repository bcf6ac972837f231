#include "serial/PtyPair.h"

#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    termios raw{};
    ::cfmakeraw(&raw);
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_path = name;
}

PtyPair::~PtyPair()
{
    HangUp();
    ::close(m_slave);
}

void PtyPair::Send(std::string_view bytes) const
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + sent, bytes.size() - sent);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            throw std::runtime_error("write to the pseudo-terminal master failed");
    }
}

std::string PtyPair::Receive(std::chrono::milliseconds quiet) const
{
    std::string received;
    for (;;) {
        pollfd fd{m_master, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(quiet.count())) <= 0 || (fd.revents & POLLIN) == 0)
            return received;
        char chunk[4096];
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0)
            return received;
        received.append(chunk, static_cast<std::size_t>(n));
    }
}

void PtyPair::HangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}
