#pragma once

#include "serial/posix/DeviceMap.h"

#include <string>
#include <utility>
#include <vector>

namespace vantrel::sim {

// The simulator's entries in the station's device map: a text file of
// DEVICE_NAME=PORT_NAME lines ('#' starts a comment) that port discovery reads
// beside the real serial devices. Entries are added, under this process's pid,
// when this object is made and removed when it goes; a map that cannot be
// trusted (see DeviceMap) is not written and the constructor throws.
class MapRegistration {
public:
    using Entry = std::pair<std::string, std::string>; // device name, port name

    MapRegistration(std::string path, std::vector<Entry> entries);
    ~MapRegistration();
    MapRegistration(const MapRegistration&) = delete;
    MapRegistration& operator=(const MapRegistration&) = delete;

    // $VANTREL_DEVICEMAP when set, else the user's private map.
    static std::string DefaultPath();

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::vector<DeviceEntry> m_entries;
};

} // namespace vantrel::sim
