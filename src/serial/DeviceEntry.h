#pragma once
// One serial device: the device name that tells what kind of port it is, and
// the port name that CMySerial::Open receives.
#include <string>

namespace vantrel {

struct DeviceEntry {
    std::string device;
    std::string port;
    bool operator==(const DeviceEntry&) const = default;
};

} // namespace vantrel
