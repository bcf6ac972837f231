#include "sim/PortListing.h"

#include <nlohmann/json.hpp>

namespace vantrel::sim {

std::string PortListing::Text(bool json) const
{
    if (json) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const auto& [role, name] : m_ports)
            object[role] = name;
        return object.dump() + "\n";
    }
    std::string text;
    for (const auto& [role, name] : m_ports)
        text += role + "=" + name + "\n";
    return text;
}

} // namespace vantrel::sim
