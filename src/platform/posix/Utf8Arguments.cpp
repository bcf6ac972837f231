/*
 * Copies argc entries of argv into strings of their own.
 */
#include "platform/Utf8Arguments.h"

namespace vantrel {

std::vector<std::string> Utf8Arguments::Words(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace vantrel
