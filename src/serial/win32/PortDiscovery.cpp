#include "serial/PortDiscovery.h"

#include "serial/win32/SerialCommKey.h"

namespace vantrel {

PortLists PortDiscovery::Lists()
{
    return PortClassifier::Classify(SerialCommKey::Read());
}

// The registry's table names the device and nothing more.
std::string PortDiscovery::Describe(const std::string&)
{
    return {};
}

} // namespace vantrel
