#pragma once

#include "serial/posix/DeviceMap.h"
#include "serial/PortClassifier.h"
#include "serial/posix/PortDescription.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vantrel {

// The table of serial devices that port discovery reads afresh on every call: the real
// serial ports of a sysfs tty directory (default /sys/class/tty), in natural name order
// (ttyUSB2 before ttyUSB10), followed by
// the entries of the device-map file. A real port has device name /dev/NAME and port name
// NAME. PortClassifier sorts them into the three lists.
class DeviceTable {
public:
    // The three lists of one reading of the table, and why the device map was not read or
    // not wholly (empty when it was).
    struct Lists : PortLists {
        std::string mapError;
    };

    // Entries after the first 256 are not examined.
    static constexpr std::size_t kMaxEntries = 256;
    static std::string DefaultTtyRoot();

    // The system's table: DefaultTtyRoot(), DeviceMap::DefaultPath() and
    // PortDescription::DefaultByIdDir().
    DeviceTable();
    DeviceTable(std::string ttyRoot, std::string mapPath, std::string byIdDir = PortDescription::DefaultByIdDir());

    std::vector<DeviceEntry> Entries() const;
    // ComPorts(), VirtualGpsPorts() and VirtualPairPorts() from one reading.
    Lists ReadLists() const;
    // What the system tells about a port: empty for ports that are not real ports.
    PortDescription Describe(const std::string& port) const;
    // Ports whose device name does not contain "com0com".
    std::vector<std::string> ComPorts() const;
    // com0com ports with a device number below 10 or from 20 upwards.
    std::vector<std::string> VirtualGpsPorts() const;
    // com0com ports with a device number below 20 or from 30 upwards.
    std::vector<std::string> VirtualPairPorts() const;

private:
    std::vector<DeviceEntry> EntriesWith(std::string& mapError) const;
    std::vector<DeviceEntry> RealPorts() const;

    std::string m_ttyRoot;
    std::string m_mapPath;
    std::string m_byIdDir;
};

} // namespace vantrel
