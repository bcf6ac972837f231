#include "serial/posix/DeviceTable.h"

#include "serial/NaturalOrder.h"
#include "serial/PortClassifier.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// A tty is a real serial port when a device stands behind it (virtual consoles and the
// pseudo-terminal multiplexer have none). Serial-core ports report their UART type: type 0
// means no UART answered at that address, as with most of the ttyS* a PC kernel creates.
bool IsRealPort(const fs::path& tty)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(tty / "device", error)))
        return false;
    std::ifstream typeFile(tty / "type");
    int type = 0;
    return !typeFile || !(typeFile >> type) || type != 0;
}

}  // namespace

std::string DeviceTable::DefaultTtyRoot()
{
    return "/sys/class/tty";
}

DeviceTable::DeviceTable()
    : DeviceTable(DefaultTtyRoot(), DeviceMap::DefaultPath(), PortDescription::DefaultByIdDir())
{
}

DeviceTable::DeviceTable(std::string ttyRoot, std::string mapPath, std::string byIdDir)
    : m_ttyRoot(std::move(ttyRoot)), m_mapPath(std::move(mapPath)), m_byIdDir(std::move(byIdDir))
{
}

std::vector<DeviceEntry> DeviceTable::Entries() const
{
    std::string ignored;
    return EntriesWith(ignored);
}

std::vector<DeviceEntry> DeviceTable::EntriesWith(std::string& mapError) const
{
    std::vector<DeviceEntry> entries = RealPorts();
    DeviceMapContent mapped = DeviceMap(m_mapPath).ReadChecked();
    entries.insert(entries.end(), mapped.entries.begin(), mapped.entries.end());
    if (entries.size() > kMaxEntries)
        entries.resize(kMaxEntries);
    mapError = std::move(mapped.error);
    return entries;
}

DeviceTable::Lists DeviceTable::ReadLists() const
{
    std::string mapError;
    const std::vector<DeviceEntry> entries = EntriesWith(mapError);
    return {PortClassifier::Classify(entries), std::move(mapError)};
}

PortDescription DeviceTable::Describe(const std::string& port) const
{
    if (port.find('/') != std::string::npos || !IsRealPort(fs::path(m_ttyRoot) / port))
        return {};
    return PortDescription::Read(m_ttyRoot, m_byIdDir, port);
}

std::vector<std::string> DeviceTable::ComPorts() const
{
    return ReadLists().com;
}

std::vector<std::string> DeviceTable::VirtualGpsPorts() const
{
    return ReadLists().virtualGps;
}

std::vector<std::string> DeviceTable::VirtualPairPorts() const
{
    return ReadLists().virtualPair;
}

std::vector<DeviceEntry> DeviceTable::RealPorts() const
{
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator it(m_ttyRoot, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // Directory order is arbitrary; name order keeps the lists the same from call to call,
    // and counts as people do, so ttyUSB10 follows ttyUSB9.
    std::sort(names.begin(), names.end(), NaturalOrder());
    std::vector<DeviceEntry> ports;
    for (const std::string& name : names) {
        if (IsRealPort(fs::path(m_ttyRoot) / name))
            ports.push_back({"/dev/" + name, name});
    }
    return ports;
}

} // namespace vantrel
