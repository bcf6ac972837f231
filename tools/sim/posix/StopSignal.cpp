/*
 * A stop request is a count in an eventfd that no method here reads back, so once set it stays set
 * and later waits return at once. Trigger and the signal handler both write to it. The handler
 * finds the descriptor through a file-wide atomic, which CatchTerminationSignals must fill first.
 */
#include "sim/StopSignal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace vantrel::sim {

namespace {

std::atomic<int> g_signalFd{-1};

void OnTerminationSignal(int)
{
    const int fd = g_signalFd.load();
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
    }
}

} // namespace

StopSignal::StopSignal() : m_handle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_handle < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

StopSignal::~StopSignal()
{
    // The exchange overwrites its first argument on a mismatch, hence the local copy. The atomic
    // is cleared only if it still holds this descriptor, so another object's registration
    // survives.
    int self = Fd();
    g_signalFd.compare_exchange_strong(self, -1);
    ::close(Fd());
}

int StopSignal::Fd() const
{
    return static_cast<int>(m_handle);
}

void StopSignal::Trigger() const
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(Fd(), &one, sizeof one);
}

bool StopSignal::Triggered() const
{
    return WaitFor(std::chrono::milliseconds(0));
}

bool StopSignal::WaitFor(std::chrono::milliseconds timeout) const
{
    pollfd p{Fd(), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
}

void StopSignal::CatchTerminationSignals() const
{
    g_signalFd.store(Fd());
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace vantrel::sim
