// Signals reach the waiting thread through a pipe: writing a byte is all
// that is safe inside a signal handler.
#include "app/SignalSource.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel {

namespace {

std::atomic<int> g_signalPipe{-1};
// The pipe carries the signal's number, or this, which is no signal's.
constexpr char kStop = 0;

void OnSignal(int signal)
{
    const int saved = errno;
    const int fd = g_signalPipe.load();
    if (fd >= 0) {
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

class PipeSignalSource : public SignalSource {
public:
    explicit PipeSignalSource(const int (&pipe)[2]) : m_pipe{pipe[0], pipe[1]}
    {
        g_signalPipe = m_pipe[1];
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }

    ~PipeSignalSource() override
    {
        Stop();
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }

    int Next() override
    {
        for (;;) {
            char byte = 0;
            const auto got = ::read(m_pipe[0], &byte, 1);
            if (got < 0 && errno == EINTR)
                continue;
            return got <= 0 ? 0 : byte;
        }
    }

    void Stop() override
    {
        if (m_stopped)
            return;
        m_stopped = true;
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        g_signalPipe = -1;
        const char byte = kStop;
        [[maybe_unused]] const auto written = ::write(m_pipe[1], &byte, 1);
    }

private:
    int m_pipe[2];
    bool m_stopped = false;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

} // namespace

std::unique_ptr<SignalSource> SignalSource::Install()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    return std::make_unique<PipeSignalSource>(fds);
}

} // namespace vantrel
