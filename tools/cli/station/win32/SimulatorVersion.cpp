#include "SimulatorVersion.h"

namespace vantrel {

// A simulated module runs as a Linux program beside wine, its device map
// out of a Windows program's sight: the version is not known here.
std::string SimulatorVersion::OfPort(const std::string&)
{
    return {};
}

} // namespace vantrel
