#pragma once

#include <string>

namespace vantrel::sim {

// The name this program was started under, as the runner's names (gps50,
// gps51) are compared with it.
//
// Linux (posix/): the file name of argv[0], so a link named gps50 is the
// runner. Windows (win32/): the program file's own name without ".exe", in
// lower case, since a program that CreateProcess starts may get no argv[0]
// and file names there are the same in either case.
class ProgramName {
public:
    static std::string Of(const char* argv0);
};

} // namespace vantrel::sim
