#pragma once

#include <memory>
#include <string>

#include "sim/GpsEngine.h"
#include "sim/StopSignal.h"

namespace vantrel::sim {

// The port on which the runner stand-in writes the chip's NMEA: the one that
// acNmeaPort names ("COM21:115200", "/dev/pts/4:115200"), its port before the
// last colon. Anything the station sends there is read and dropped: nothing
// it could send is meant for the chip.
//
// Linux (posix/): a name without '/' is a device in /dev, as the station
// opens it; the port is polled beside the stop signal and written without
// blocking. Windows (win32/): a COM port through the station's serial layer,
// at the baud rate after the colon.
class RunnerLine {
public:
    // Throws std::runtime_error with a message for the operator when the port
    // cannot be opened.
    explicit RunnerLine(const std::string& nmeaPort);
    ~RunnerLine();
    RunnerLine(const RunnerLine&) = delete;
    RunnerLine& operator=(const RunnerLine&) = delete;

    // Writes the engine's epochs as they fall due until the stop signal (0)
    // or until the port goes away (1).
    int Serve(GpsEngine& engine, const StopSignal& stop);

private:
    struct Port;
    std::unique_ptr<Port> m_port;
};

} // namespace vantrel::sim
