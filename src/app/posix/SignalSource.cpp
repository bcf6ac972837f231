// Signals reach the waiting thread through a pipe: writing a byte is all
// that is safe inside a signal handler.
#include "app/SignalSource.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <string>
#include <string.h>
#include <unistd.h>
#include <vector>

namespace vantrel {

namespace {

std::atomic<int> g_signalPipe{-1};
// The pipe carries the signal's number, or this, which is no signal's.
constexpr char kStop = 0;

// Every signal whose default action ends the process and that a program
// may catch, but the faults of its own code (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGTRAP, SIGSYS): each is a stop request, so that the
// station always ends what it started. A terminal closed (SIGHUP) or a
// reader gone (SIGPIPE) is one too.
std::vector<int> StopSignals()
{
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                                SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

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
        for (const int signal : StopSignals())
            sigaction(signal, &action, &m_old[signal]);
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
        for (const auto& [signal, old] : m_old)
            sigaction(signal, &old, nullptr);
        g_signalPipe = -1;
        const char byte = kStop;
        [[maybe_unused]] const auto written = ::write(m_pipe[1], &byte, 1);
    }

private:
    int m_pipe[2];
    bool m_stopped = false;
    std::map<int, struct sigaction> m_old;
};

} // namespace

std::string SignalSource::Name(int signal)
{
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

std::unique_ptr<SignalSource> SignalSource::Install()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    return std::make_unique<PipeSignalSource>(fds);
}

} // namespace vantrel
