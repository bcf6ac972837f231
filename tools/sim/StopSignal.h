#pragma once

#include <chrono>
#include <cstdint>

namespace vantrel::sim {

// What ends the loops of the simulator. Trigger() is safe to call from a
// signal handler, so SIGINT and SIGTERM end a loop at once and the loop still
// removes its links and device-map entries on the way out.
//
// Linux (posix/): an eventfd that a loop polls beside its ports. Windows
// (win32/): an event that a console control handler sets, for Ctrl+C, Ctrl+Break
// and the closing of the console window.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Linux: the eventfd, readable once triggered.
    int Fd() const;
    void Trigger() const;
    bool Triggered() const;
    // Waits at most `timeout` for the trigger; true once triggered.
    bool WaitFor(std::chrono::milliseconds timeout) const;

    // Routes the termination requests of the whole process to this object:
    // SIGINT and SIGTERM, or the console's control events.
    void CatchTerminationSignals() const;

private:
    // The eventfd (Linux) or the event's handle (Windows).
    std::intptr_t m_handle;
};

} // namespace vantrel::sim
