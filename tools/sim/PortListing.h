#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vantrel::sim {

// The ports a simulator offers, by role ("gps", "main", "pair0.a", ...), as it
// prints them for the station's operator or a test: one role=name line each,
// or one JSON object {"role": "name", ...} on one line.
class PortListing {
public:
    void Add(std::string role, std::string name) { m_ports.emplace_back(std::move(role), std::move(name)); }
    const std::vector<std::pair<std::string, std::string>>& Ports() const { return m_ports; }
    std::string Text(bool json) const;

private:
    std::vector<std::pair<std::string, std::string>> m_ports;
};

} // namespace vantrel::sim
