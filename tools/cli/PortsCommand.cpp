#include "PortsCommand.h"

#include "serial/CMySerial.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

void PrintList(const char* heading, const std::vector<std::string>& ports)
{
    std::cout << heading << ":\n";
    for (const std::string& port : ports)
        std::cout << "  " << port << '\n';
}

}  // namespace

PortsCommand::PortsCommand(CLI::App& app)
{
    CLI::App* command = app.add_subcommand("ports", "List the serial ports: COM, virtual GPS and virtual PAIR");
    command->add_flag("--json", m_json, "Print one JSON object with the three lists");
    command->callback([this] { Run(); });
}

nlohmann::json PortsCommand::ListsAsJson()
{
    return {
        {"com", CMySerial::ListComPorts()},
        {"virtual_gps", CMySerial::ListVirtualGpsPorts()},
        {"virtual_pair", CMySerial::ListVirtualPairPorts()},
    };
}

void PortsCommand::Run() const
{
    if (m_json) {
        std::cout << ListsAsJson().dump() << '\n';
        return;
    }
    PrintList("COM ports", CMySerial::ListComPorts());
    PrintList("Virtual GPS ports", CMySerial::ListVirtualGpsPorts());
    PrintList("Virtual PAIR ports", CMySerial::ListVirtualPairPorts());
}
