#pragma once

#include <string>
#include <vector>

// One serial device: the device name that tells what kind of port it is, and the port name
// that CMySerial::Open receives.
struct DeviceEntry {
    std::string device;
    std::string port;
    bool operator==(const DeviceEntry&) const = default;
};

// The device-map file in which virtual-port tools (the simulator's pair tool) list the
// ports they create: one DEVICE_NAME=PORT_NAME line per port, '#' starts a comment line.
// Writers take an exclusive flock and readers a shared one, so several processes can add
// and remove their ports at the same time and a reader never sees half a change.
class DeviceMap {
public:
    // $VANTREL_DEVICEMAP when set and not empty, else /tmp/vantrel-devicemap.
    static std::string DefaultPath();

    explicit DeviceMap(std::string path);

    // The entries in file order; a missing or unreadable file gives none.
    std::vector<DeviceEntry> Read() const;
    // Appends the entries. Refuses the whole call (false, nothing written) when an entry
    // could not be read back as itself: an empty device name, a device name with '=' or
    // starting with '#', line breaks, or blanks at either end.
    bool Add(const std::vector<DeviceEntry>& entries);
    // Removes one line per given entry; other lines, comments included, stay as they are.
    // A missing file or an entry not present is not an error.
    bool Remove(const std::vector<DeviceEntry>& entries);

private:
    std::string m_path;
};
