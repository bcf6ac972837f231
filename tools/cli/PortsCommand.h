#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

// "ports [--json]": the serial ports present, as the settings dialog would offer them:
// COM ports, virtual GPS ports and virtual PAIR ports.
class PortsCommand {
public:
    // Adds the subcommand to the application; the object must outlive the parse.
    explicit PortsCommand(CLI::App& app);
    // The subcommand's callback refers to this object.
    PortsCommand(const PortsCommand&) = delete;
    PortsCommand& operator=(const PortsCommand&) = delete;

    // {"com": [...], "virtual_gps": [...], "virtual_pair": [...]}
    static nlohmann::json ListsAsJson();

private:
    void Run() const;

    bool m_json = false;
};
