#pragma once

#include "PortSurvey.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace vantrel {

// "ports [--json]": the serial ports present, as the settings dialog would offer them:
// COM ports, virtual GPS ports and virtual PAIR ports, each real port with what the system
// tells about it (see PortSurvey). A device map that cannot be read or trusted is reported,
// the lists are printed without its entries, and the command exits 1.
class PortsCommand {
public:
    // Adds the subcommand to the application; the object must outlive the parse.
    explicit PortsCommand(CLI::App& app);
    // The subcommand's callback refers to this object.
    PortsCommand(const PortsCommand&) = delete;
    PortsCommand& operator=(const PortsCommand&) = delete;

    // {"com": [...], "virtual_gps": [...], "virtual_pair": [...],
    //  "details": {PORT: {"description", "vid_pid", "manufacturer", "product",
    //                     "serial_number", "location", "by_id"}, ...},
    //  "device_map_error": "..." (only when there is one)}
    // The lists hold port names; details has an object for each real port the system
    // describes, with every field (empty when not known).
    static nlohmann::json ListsAsJson(const PortSurvey::Lists& lists);

private:
    void Run() const;

    bool m_json = false;
    PortSurvey m_survey;
};

} // namespace vantrel
