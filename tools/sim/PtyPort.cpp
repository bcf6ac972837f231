#include "sim/PtyPort.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace vantrel::sim {

namespace {

[[noreturn]] void ThrowErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

void MakeRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        ThrowErrno("tcgetattr");
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        ThrowErrno("tcsetattr");
}

} // namespace

PtyPort::PtyPort()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0)
        ThrowErrno("posix_openpt");
    try {
        if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            ThrowErrno("grantpt/unlockpt");
        char name[128];
        if (::ptsname_r(m_master, name, sizeof name) != 0)
            ThrowErrno("ptsname_r");
        m_slavePath = name;
        int packetMode = 1;
        if (::ioctl(m_master, TIOCPKT, &packetMode) != 0)
            ThrowErrno("TIOCPKT");
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_slave < 0)
            ThrowErrno("open pty slave");
        MakeRaw(m_slave);
    } catch (...) {
        Close();
        throw;
    }
}

PtyPort::~PtyPort()
{
    Close();
}

void PtyPort::ReadAvailable(std::string& out, std::size_t limit)
{
    if (m_master < 0)
        return;
    char buf[4096];
    while (limit > 0) {
        // In packet mode every read begins with a status byte: 0 for data,
        // else the flags of what the slave side did.
        const ssize_t n = ::read(m_master, buf, std::min(sizeof buf, limit + 1));
        if (n > 0) {
            if (buf[0] != TIOCPKT_DATA) {
                if (buf[0] & TIOCPKT_FLUSHREAD)
                    m_readerArrived = true;
                continue;
            }
            out.append(buf + 1, static_cast<std::size_t>(n - 1));
            limit -= static_cast<std::size_t>(n - 1);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
}

void PtyPort::Drain(int timeoutMs)
{
    // Bytes written to the master reach the slave's queue a moment later, so
    // an empty queue counts only after a short settling time.
    constexpr int kSettleMs = 20;
    for (int waited = 0; m_slave >= 0 && waited < timeoutMs; ++waited) {
        Flush();
        int unread = 0;
        if (waited >= kSettleMs && !WantsWrite() && (::ioctl(m_slave, TIOCINQ, &unread) != 0 || unread == 0))
            return;
        ::usleep(1000);
    }
}

void PtyPort::Close()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = -1;
    m_master = -1;
    m_out.Clear();
}

} // namespace vantrel::sim
