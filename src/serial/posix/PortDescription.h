#pragma once

#include <string>

namespace vantrel {

// What the system tells about a real serial port, read from its sysfs tty directory and the
// by-id directory of stable names: for a USB adapter its vendor and product ids, maker,
// product and serial number strings and its place on the bus, so that two adapters of the
// same kind can be told apart. Fields the system does not know stay empty.
class PortDescription {
public:
    static std::string DefaultByIdDir();

    // name is the port's entry in ttyRoot (a /sys/class/tty); byIdDir holds links named
    // after the device that point at /dev/NAME (a /dev/serial/by-id).
    static PortDescription Read(const std::string& ttyRoot, const std::string& byIdDir, const std::string& name);

    // "vid:pid" in four hex digits each, empty when not a USB device.
    std::string VidPid() const;
    // One line for a person: description, ids, serial number, location and by-id path,
    // each where known; empty when nothing is.
    std::string Summary() const;
    bool IsEmpty() const { return Summary().empty(); }

    // The product, with its interface's name where the device has several; else empty.
    std::string description;
    std::string vendorId;
    std::string productId;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    // The USB interface's place on the bus, as bus-port.port:config.interface.
    std::string location;
    // The stable path under the by-id directory, empty when none points at the port.
    std::string byId;
};

} // namespace vantrel
