#pragma once
// Windows: the registry's table of serial devices, HARDWARE\DEVICEMAP\SERIALCOMM
// under HKEY_LOCAL_MACHINE. Each value is one device: its name the kernel
// device name (\Device\Serial0, \Device\com0com10), its data the port name
// that programs open (COM1). Read afresh on every call.
#include "serial/DeviceEntry.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vantrel {

class SerialCommKey {
public:
    static constexpr const char* kSubKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
    static constexpr std::size_t kMaxValues = 256;

    // The values of the key under HKEY_LOCAL_MACHINE in the order the registry
    // enumerates them, the data taken as text whatever its type, at most
    // kMaxValues. A value whose name is longer than 253 characters or whose
    // data is longer than 254 bytes ends the reading there. None when the key
    // cannot be opened.
    static std::vector<DeviceEntry> Read(const std::string& subKey = kSubKey);
};

} // namespace vantrel
