#include "PortSurvey.h"

#include "serial/PortDiscovery.h"

namespace vantrel {

namespace {

// The registry names a port's device and nothing more.
std::vector<PortSurvey::Port> Named(const std::vector<std::string>& names)
{
    std::vector<PortSurvey::Port> ports;
    for (const std::string& name : names)
        ports.push_back({name, {}, nullptr});
    return ports;
}

} // namespace

void PortSurvey::AddOptions(CLI::App&) {}

PortSurvey::Lists PortSurvey::Read() const
{
    const PortLists lists = PortDiscovery::Lists();
    return {Named(lists.com), Named(lists.virtualGps), Named(lists.virtualPair), {}};
}

} // namespace vantrel
