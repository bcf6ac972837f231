#pragma once
// Turns a stop request from outside (SIGINT, SIGTERM and the others that
// SignalSource names)
// into a call of `onSignal` on a thread of its own, for as long as the object
// lives.
#include "app/SignalSource.h"

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

namespace vantrel {

class SignalWatcher {
public:
    explicit SignalWatcher(std::function<void()> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // The signal that came last, 0 before any; set
    // before `onSignal` is called.
    int LastSignal() const { return m_lastSignal; }

private:
    void Watch();

    std::function<void()> m_onSignal;
    std::atomic<int> m_lastSignal{0};
    std::unique_ptr<SignalSource> m_source;
    std::thread m_thread;
};

} // namespace vantrel
