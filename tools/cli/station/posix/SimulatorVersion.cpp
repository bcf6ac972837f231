#include "SimulatorVersion.h"

#include "serial/posix/DeviceMap.h"

namespace vantrel {

std::string SimulatorVersion::OfPort(const std::string& port)
{
    return FromEntries(DeviceMap(DeviceMap::DefaultPath()).Read(), port);
}

} // namespace vantrel
