#pragma once

#include "sim/OutputQueue.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::sim {

// One simulated serial port: a pseudo-terminal whose slave side the station
// opens like any serial device, and whose master side the simulator drives.
//
// The simulator keeps its own descriptor of the slave open for the port's whole
// life. Without it the master reads EIO and polls POLLHUP whenever no station
// holds the slave, and a poll loop would spin on that. With it the master stays
// quiet until the station writes; what the simulator sends meanwhile waits in
// the terminal's queue (the station flushes its input when it opens a port).
// The slave is put in raw mode at once, so nothing the simulator sends is
// echoed back to it before the station has configured the line.
//
// The master runs in packet mode, which tells it when the slave's input is
// flushed. Programs flush a serial port's input when they open it (the
// station's Open, gpsd), so that is how the simulator learns that a reader
// has arrived.
class PtyPort {
public:
    PtyPort();
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    const std::string& SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_master; }
    bool IsOpen() const { return m_master >= 0; }

    // Appends to `out` what the station has written, at most `limit` bytes;
    // never blocks.
    void ReadAvailable(std::string& out, std::size_t limit = OutputQueue::kMaxQueued);

    // True once the station has flushed its input since the port was made
    // (seen by ReadAvailable).
    bool ReaderArrived() const { return m_readerArrived; }

    // Queues bytes for the station and writes as much as the terminal takes.
    void Send(std::string_view bytes)
    {
        if (m_master >= 0)
            m_out.Send(m_master, bytes);
    }
    bool WantsWrite() const { return m_out.WantsWrite(); }
    bool ReadyToWrite(OutputQueue::Clock::time_point now) { return m_out.ReadyToWrite(now); }
    OutputQueue::Clock::time_point NextWrite() const { return m_out.NextWrite(); }
    void RecordTo(SentLog* log) { m_out.RecordTo(log); }
    void SetPacer(const LinePacer& pacer) { m_out.SetPacer(pacer); }
    std::size_t Queued() const { return m_out.Size(); }
    std::uint64_t Accepted() const { return m_out.Accepted(); }
    std::uint64_t Written() const { return m_out.Written(); }
    void Flush() { m_out.Flush(m_master); }

    // Waits until the station has read everything sent, at most `timeoutMs`.
    // Closing a terminal throws away what its reader has not taken yet.
    void Drain(int timeoutMs);

    // Closes both sides: the station sees a hang-up, as when a cable is pulled.
    void Close();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    OutputQueue m_out;
    bool m_readerArrived = false;
};

} // namespace vantrel::sim
