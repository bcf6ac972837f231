#include "sim/ProgramName.h"

#include <filesystem>

namespace vantrel::sim {

std::string ProgramName::Of(const char* argv0)
{
    return std::filesystem::path(argv0 ? argv0 : "").filename().string();
}

} // namespace vantrel::sim
