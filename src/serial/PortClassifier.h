#pragma once
// The station's three port lists from a table of serial devices, by device
// name: ports of the com0com null-modem kind are those whose device name
// contains "com0com" (case matters); the number after the first "0com",
// read like atoi, tells the GPS side of a pair (below 10 or from 20) from the
// PAIR side (below 20 or from 30). Every other device is a COM port.
#include "serial/DeviceEntry.h"

#include <string>
#include <vector>

namespace vantrel {

struct PortLists {
    std::vector<std::string> com;
    std::vector<std::string> virtualGps;
    std::vector<std::string> virtualPair;
};

class PortClassifier {
public:
    // The port names of the entries in table order, duplicates kept.
    static PortLists Classify(const std::vector<DeviceEntry>& entries);
};

} // namespace vantrel
