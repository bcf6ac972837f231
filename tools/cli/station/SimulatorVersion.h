#pragma once
// The version of the simulated module that serves a port. vantrel-sim names
// the ports of its modules in the device map "/vantrel-sim/VERSION/PID/ROLE";
// any other port (a real one, a null-modem pair end) has no simulator
// version, and neither has a port whose entry is gone. The device map is
// Linux's (posix/); a Windows program sees none (win32/), so there no port
// has a simulator version.
#include "serial/DeviceEntry.h"

#include <string>
#include <vector>

namespace vantrel {

class SimulatorVersion {
public:
    // From the device map that port discovery reads; empty when none, and
    // always on Windows.
    static std::string OfPort(const std::string& port);
    // From these entries: the entry whose port is the same file as `port`
    // (a link and its target are the same port; a name without '/' is
    // /dev/NAME, as the station opens it).
    static std::string FromEntries(const std::vector<DeviceEntry>& entries, const std::string& port);
};

} // namespace vantrel
