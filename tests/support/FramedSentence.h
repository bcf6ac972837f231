#pragma once
// A sentence framed as a module sends it, for tests that build streams.
#include "nmea/NmeaChecksum.h"

#include <cstdio>
#include <string>

namespace vantrel {

// "$", the body, "*" and its checksum in two upper-case hex digits, CR LF.
inline std::string FramedSentence(const std::string& body)
{
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", NmeaChecksum(body));
    return "$" + body + "*" + sum + "\r\n";
}

} // namespace vantrel
