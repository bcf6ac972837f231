#include "platform/ProgramFile.h"

namespace vantrel {

std::string ProgramFile::Name(const std::string& base)
{
    return base;
}

std::string ProgramFile::Path(const std::string& relative)
{
    return relative;
}

} // namespace vantrel
