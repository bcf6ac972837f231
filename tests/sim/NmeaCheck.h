#pragma once

#include <string>
#include <vector>

namespace vantrel::simtest {

// A small, independent reader of NMEA sentences for the tests: the checksum
// test and the fields, written apart from the simulator's own framing.
class NmeaCheck {
public:
    // "$" body "*" two hex digits, and the XOR of the body equals them.
    static bool ChecksumOk(const std::string& sentence);
    // The comma-separated fields of the body; [0] is the talker and name.
    static std::vector<std::string> Fields(const std::string& sentence);
    // Sentence name without talker, e.g. "GGA" for "$GPGGA,...".
    static std::string Name(const std::string& sentence);
    static bool IsGga(const std::string& s) { return s.rfind("$GPGGA,", 0) == 0; }
    // Quality field of a GGA sentence, -1 when unreadable.
    static int GgaQuality(const std::string& sentence);
};

} // namespace vantrel::simtest
