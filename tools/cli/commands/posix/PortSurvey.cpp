#include "PortSurvey.h"

#include "serial/posix/DeviceMap.h"
#include "serial/posix/DeviceTable.h"

namespace vantrel {

namespace {

nlohmann::json DescriptionAsJson(const PortDescription& port)
{
    return {
        {"description", port.description},   {"vid_pid", port.VidPid()},
        {"manufacturer", port.manufacturer}, {"product", port.product},
        {"serial_number", port.serialNumber}, {"location", port.location},
        {"by_id", port.byId},
    };
}

std::vector<PortSurvey::Port> Described(const DeviceTable& table, const std::vector<std::string>& names)
{
    std::vector<PortSurvey::Port> ports;
    for (const std::string& name : names) {
        const PortDescription description = table.Describe(name);
        ports.push_back({name, description.Summary(),
                         description.IsEmpty() ? nlohmann::json() : DescriptionAsJson(description)});
    }
    return ports;
}

} // namespace

void PortSurvey::AddOptions(CLI::App& command)
{
    m_ttyRoot = DeviceTable::DefaultTtyRoot();
    m_byIdDir = PortDescription::DefaultByIdDir();
    command.add_option("--tty-root", m_ttyRoot, "Where the ttys are read from")->capture_default_str();
    command.add_option("--by-id", m_byIdDir, "Where the stable by-id names are read from")->capture_default_str();
}

PortSurvey::Lists PortSurvey::Read() const
{
    const DeviceTable table(m_ttyRoot, DeviceMap::DefaultPath(), m_byIdDir);
    const DeviceTable::Lists lists = table.ReadLists();
    return {Described(table, lists.com), Described(table, lists.virtualGps), Described(table, lists.virtualPair),
            lists.mapError};
}

} // namespace vantrel
