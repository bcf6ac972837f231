#pragma once
// The files the station names to a program it starts, written as on Linux
// ("Bat/gps50", "Bat/gpsconfig50.xml"), in the system's own form: on
// Windows with backslashes, as the runners there expect them on their
// command line, and programs with ".exe".
#include <string>

namespace vantrel {

class ProgramFile {
public:
    static std::string Name(const std::string& base);
    static std::string Path(const std::string& relative);
};

} // namespace vantrel
