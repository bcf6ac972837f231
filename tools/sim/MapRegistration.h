#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vantrel::sim {

// The simulator's entries in the station's device map: a text file of
// DEVICE_NAME=PORT_NAME lines ('#' starts a comment) that port discovery reads
// beside the real serial devices. Entries are added when this object is made
// and removed when it goes. Every change holds an exclusive flock on the file,
// so several simulators and pair relays can run at once.
class MapRegistration {
public:
    using Entry = std::pair<std::string, std::string>; // device name, port name

    MapRegistration(std::string path, std::vector<Entry> entries);
    ~MapRegistration();
    MapRegistration(const MapRegistration&) = delete;
    MapRegistration& operator=(const MapRegistration&) = delete;

    // $VANTREL_DEVICEMAP when set, else /tmp/vantrel-devicemap.
    static std::string DefaultPath();

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::vector<std::string> m_lines;
};

} // namespace vantrel::sim
