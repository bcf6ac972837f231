#include "PortsCommand.h"

#include "TerminalText.h"

#include <iostream>
#include <string>
#include <vector>

namespace vantrel {

namespace {

void PrintList(const char* heading, const std::vector<PortSurvey::Port>& ports)
{
    std::cout << heading << ":\n";
    for (const PortSurvey::Port& port : ports)
        std::cout << "  " << port.name << (port.summary.empty() ? "" : "  " + port.summary) << '\n';
}

nlohmann::json Names(const std::vector<PortSurvey::Port>& ports)
{
    nlohmann::json names = nlohmann::json::array();
    for (const PortSurvey::Port& port : ports)
        names.push_back(port.name);
    return names;
}

}  // namespace

PortsCommand::PortsCommand(CLI::App& app)
{
    CLI::App* command = app.add_subcommand("ports", "List the serial ports: COM, virtual GPS and virtual PAIR");
    command->add_flag("--json", m_json, "Print one JSON object with the three lists and the ports' details");
    m_survey.AddOptions(*command);
    command->callback([this] { Run(); });
}

nlohmann::json PortsCommand::ListsAsJson(const PortSurvey::Lists& lists)
{
    nlohmann::json details = nlohmann::json::object();
    for (const std::vector<PortSurvey::Port>* list : {&lists.com, &lists.virtualGps, &lists.virtualPair}) {
        for (const PortSurvey::Port& port : *list) {
            if (!port.details.is_null())
                details[port.name] = port.details;
        }
    }
    nlohmann::json object = {
        {"com", Names(lists.com)},
        {"virtual_gps", Names(lists.virtualGps)},
        {"virtual_pair", Names(lists.virtualPair)},
        {"details", details},
    };
    if (!lists.mapError.empty())
        object["device_map_error"] = lists.mapError;
    return object;
}

void PortsCommand::Run() const
{
    const PortSurvey::Lists lists = m_survey.Read();
    if (m_json) {
        // Names come from files any tool may write: bytes that are not UTF-8 are replaced
        // rather than ending the output.
        std::cout << TerminalText::JsonLine(ListsAsJson(lists)) << '\n';
    } else {
        PrintList("COM ports", lists.com);
        PrintList("Virtual GPS ports", lists.virtualGps);
        PrintList("Virtual PAIR ports", lists.virtualPair);
    }
    if (lists.mapError.empty())
        return;
    std::cerr << "vantrel-cli: " << lists.mapError << '\n';
    throw CLI::RuntimeError(1);
}

} // namespace vantrel
