#pragma once
// The NMEA 0183 checksum: the XOR of every character of a sentence's body,
// the text between "$" and "*". The station, the simulated module and the
// tests all frame and check sentences with this one function.
#include <optional>
#include <string_view>

namespace vantrel {

unsigned char NmeaChecksum(std::string_view body);

// Whether a received sentence's checksum matches its body: none when the
// sentence carries no "$...*hh" to check.
std::optional<bool> NmeaChecksumMatches(std::string_view sentence);

} // namespace vantrel
