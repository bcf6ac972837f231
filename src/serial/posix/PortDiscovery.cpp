#include "serial/PortDiscovery.h"

#include "serial/posix/DeviceTable.h"

namespace vantrel {

PortLists PortDiscovery::Lists()
{
    return DeviceTable().ReadLists();
}

std::string PortDiscovery::Describe(const std::string& port)
{
    return DeviceTable().Describe(port).Summary();
}

} // namespace vantrel
