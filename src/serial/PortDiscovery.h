#pragma once
// The system's serial ports, read afresh on every call: on Linux sysfs and
// the device map (DeviceTable), on Windows the registry's SERIALCOMM key;
// sorted into the three lists by PortClassifier either way.
#include "serial/PortClassifier.h"

#include <string>

namespace vantrel {

class PortDiscovery {
public:
    static PortLists Lists();
    // One line on the port for a person; empty for a port the system tells nothing of.
    static std::string Describe(const std::string& port);
};

} // namespace vantrel
