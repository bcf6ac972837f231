#include "platform/ProgramFile.h"

#include <algorithm>

namespace vantrel {

std::string ProgramFile::Name(const std::string& base)
{
    return Path(base) + ".exe";
}

std::string ProgramFile::Path(const std::string& relative)
{
    std::string path = relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

} // namespace vantrel
