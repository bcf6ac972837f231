#pragma once
// log.txt refused received text (a full disk, a failed device). The NMEA
// intake throws it before it shows or handles the read; the reading loop ends
// the run on it as on a failed bring-up step, and the log stays marked open.
#include <string>
#include <system_error>

namespace vantrel {

class LogWriteError : public std::system_error {
public:
    explicit LogWriteError(int error) : std::system_error(error, std::generic_category(), "writing log.txt failed") {}
};

} // namespace vantrel
