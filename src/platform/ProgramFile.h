#pragma once
// The file of a program the station starts, named without an extension as on
// Linux ("Bat/gps50"): on Windows the same name with ".exe".
#include <string>

class ProgramFile {
public:
    static std::string Name(const std::string& base);
};
