#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::sim {

// The runner's configuration file as the station writes it: a private-profile
// file (possibly with XML around) whose [CONFIG] section holds
//   acPortName="COM3"            the port of the chip
//   acNmeaPort="COM21:115200"    the port and baud rate for the NMEA output
//   FrqPlan="..."  RfType="..."  the chip's clock plan and RF front end
// Keys are matched without regard to case, as the private-profile functions
// do, and the double quotes around a value are not part of it.
//
// The file belongs to the runner, so the stand-in also reads keys of its own
// there: TimeScale, Rate, TtffHot, TtffWarm, TtffCold ("A-B" or "A"), Seed and
// Truth (a truth log to append to).
class RunnerConfig {
public:
    // Throws std::runtime_error with a message for the operator when the file
    // cannot be read or has no [CONFIG] section.
    static RunnerConfig Load(const std::string& path);
    static RunnerConfig FromText(std::string_view text);

    std::optional<std::string> Value(std::string_view key) const;

private:
    std::map<std::string, std::string> m_values; // lower-case key -> value
    bool m_hasSection = false;
};

} // namespace vantrel::sim
