#include "platform/ProgramFile.h"

std::string ProgramFile::Name(const std::string& base)
{
    return base;
}
