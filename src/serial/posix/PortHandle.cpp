#include "serial/posix/PortHandle.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vantrel {

PortHandle::~PortHandle()
{
    Close();
}

int PortHandle::Adopt(int portFd)
{
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        return errno;
    std::lock_guard lock(m_mutex);
    m_portFd = portFd;
    m_wakeFd = wakeFd;
    return 0;
}

bool PortHandle::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_portFd >= 0 && !m_closing;
}

void PortHandle::Close()
{
    std::unique_lock lock(m_mutex);
    if (m_portFd < 0 || m_closing) {
        // Another thread is already closing: return once it has finished.
        m_allLeft.wait(lock, [this] { return !m_closing; });
        return;
    }
    m_closing = true;
    const std::uint64_t one = 1;
    // The eventfd counter cannot overflow from a single increment; a failed write would
    // only mean it is already signalled.
    [[maybe_unused]] const ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
    m_allLeft.wait(lock, [this] { return m_users == 0; });
    // The exclusive-use flag belongs to the terminal, not to our descriptor: clear it so
    // that the next open (ours or another program's) is not refused.
    ::ioctl(m_portFd, TIOCNXCL);
    ::close(m_portFd);
    ::close(m_wakeFd);
    m_portFd = -1;
    m_wakeFd = -1;
    m_closing = false;
    m_allLeft.notify_all();
}

PortHandle::Use::Use(PortHandle& handle) : m_handle(handle)
{
    std::lock_guard lock(m_handle.m_mutex);
    if (m_handle.m_portFd < 0 || m_handle.m_closing)
        return;
    ++m_handle.m_users;
    m_portFd = m_handle.m_portFd;
    m_wakeFd = m_handle.m_wakeFd;
}

PortHandle::Use::~Use()
{
    if (m_portFd < 0)
        return;
    std::lock_guard lock(m_handle.m_mutex);
    if (--m_handle.m_users == 0)
        m_handle.m_allLeft.notify_all();
}

} // namespace vantrel
