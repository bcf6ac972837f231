#include "SimulatorVersion.h"

#include <filesystem>

namespace vantrel {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSimulatorDevice = "/vantrel-sim/";

fs::path PortPath(const std::string& port)
{
    const fs::path path = port.find('/') == std::string::npos ? fs::path("/dev") / port : fs::path(port);
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved;
}

} // namespace

std::string SimulatorVersion::FromEntries(const std::vector<DeviceEntry>& entries, const std::string& port)
{
    if (port.empty())
        return {};
    const fs::path wanted = PortPath(port);
    for (const DeviceEntry& entry : entries) {
        if (entry.device.rfind(kSimulatorDevice, 0) != 0 || PortPath(entry.port) != wanted)
            continue;
        const std::size_t start = kSimulatorDevice.size();
        const std::size_t end = entry.device.find('/', start);
        if (end != std::string::npos && end > start)
            return entry.device.substr(start, end - start);
    }
    return {};
}

} // namespace vantrel
