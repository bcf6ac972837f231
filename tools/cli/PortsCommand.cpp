#include "PortsCommand.h"

#include "TerminalText.h"
#include "serial/DeviceMap.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

void PrintList(const DeviceTable& table, const char* heading, const std::vector<std::string>& ports)
{
    std::cout << heading << ":\n";
    for (const std::string& port : ports) {
        const std::string summary = table.Describe(port).Summary();
        std::cout << "  " << port << (summary.empty() ? "" : "  " + summary) << '\n';
    }
}

nlohmann::json DescriptionAsJson(const PortDescription& port)
{
    return {
        {"description", port.description},   {"vid_pid", port.VidPid()},
        {"manufacturer", port.manufacturer}, {"product", port.product},
        {"serial_number", port.serialNumber}, {"location", port.location},
        {"by_id", port.byId},
    };
}

}  // namespace

PortsCommand::PortsCommand(CLI::App& app)
{
    CLI::App* command = app.add_subcommand("ports", "List the serial ports: COM, virtual GPS and virtual PAIR");
    command->add_flag("--json", m_json, "Print one JSON object with the three lists and the ports' details");
    command->add_option("--tty-root", m_ttyRoot, "Where the ttys are read from")->capture_default_str();
    command->add_option("--by-id", m_byIdDir, "Where the stable by-id names are read from")->capture_default_str();
    command->callback([this] { Run(); });
}

nlohmann::json PortsCommand::ListsAsJson(const DeviceTable& table, const DeviceTable::Lists& lists)
{
    nlohmann::json details = nlohmann::json::object();
    for (const std::vector<std::string>* list : {&lists.com, &lists.virtualGps, &lists.virtualPair}) {
        for (const std::string& port : *list) {
            const PortDescription description = table.Describe(port);
            if (!description.IsEmpty())
                details[port] = DescriptionAsJson(description);
        }
    }
    nlohmann::json object = {
        {"com", lists.com},
        {"virtual_gps", lists.virtualGps},
        {"virtual_pair", lists.virtualPair},
        {"details", details},
    };
    if (!lists.mapError.empty())
        object["device_map_error"] = lists.mapError;
    return object;
}

void PortsCommand::Run() const
{
    const DeviceTable table(m_ttyRoot, DeviceMap::DefaultPath(), m_byIdDir);
    const DeviceTable::Lists lists = table.ReadLists();
    if (m_json) {
        // Names come from files any tool may write: bytes that are not UTF-8 are replaced
        // rather than ending the output.
        std::cout << TerminalText::JsonLine(ListsAsJson(table, lists)) << '\n';
    } else {
        PrintList(table, "COM ports", lists.com);
        PrintList(table, "Virtual GPS ports", lists.virtualGps);
        PrintList(table, "Virtual PAIR ports", lists.virtualPair);
    }
    if (lists.mapError.empty())
        return;
    std::cerr << "vantrel-cli: " << lists.mapError << '\n';
    throw CLI::RuntimeError(1);
}
