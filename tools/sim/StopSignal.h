#pragma once

namespace vantrel::sim {

// An eventfd that ends the poll loops of the simulator. Trigger() is safe to
// call from a signal handler, so SIGINT and SIGTERM end a loop at once and the
// loop still removes its links and device-map entries on the way out.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    int Fd() const { return m_fd; }
    void Trigger() const;
    bool Triggered() const;

    // Routes SIGINT and SIGTERM of the whole process to this object.
    void CatchTerminationSignals() const;

private:
    int m_fd;
};

} // namespace vantrel::sim
