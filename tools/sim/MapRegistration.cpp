#include "sim/MapRegistration.h"

#include "serial/posix/DeviceMap.h"

#include <stdexcept>

namespace vantrel::sim {

namespace {

std::vector<DeviceEntry> AsDeviceEntries(const std::vector<MapRegistration::Entry>& entries)
{
    std::vector<DeviceEntry> converted;
    for (const auto& [device, port] : entries)
        converted.push_back({device, port});
    return converted;
}

} // namespace

MapRegistration::MapRegistration(std::string path, std::vector<Entry> entries)
    : m_path(std::move(path)), m_entries(AsDeviceEntries(entries))
{
    DeviceMap map(m_path);
    if (!map.Add(m_entries))
        throw std::runtime_error(map.Error());
}

MapRegistration::~MapRegistration()
{
    // A map removed or replaced by hand meanwhile leaves nothing to undo.
    DeviceMap(m_path).Remove(m_entries);
}

std::string MapRegistration::DefaultPath()
{
    return DeviceMap::DefaultPath();
}

} // namespace vantrel::sim
