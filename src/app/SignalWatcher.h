#pragma once
// Turns SIGINT and SIGTERM into a call of `onSignal` on a thread of its own,
// for as long as the object lives. The signal handler only writes a byte to
// a pipe, which is all that is safe inside a handler.
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

class SignalWatcher {
public:
    explicit SignalWatcher(std::function<void()> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // The signal that came last (SIGINT or SIGTERM), 0 before any; set
    // before `onSignal` is called.
    int LastSignal() const { return m_lastSignal; }

private:
    void Watch();

    std::function<void()> m_onSignal;
    int m_pipe[2] = {-1, -1};
    std::atomic<int> m_lastSignal{0};
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    std::thread m_thread;
};
