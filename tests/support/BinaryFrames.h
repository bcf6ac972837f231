#pragma once
// Binary frames as GNSS modules send them on the line between their NMEA
// sentences, for the tests of what the station makes of them.
#include "nmea/UbxFrame.h"

#include <string>

namespace vantrel {

// A UBX frame whose checksum holds.
inline std::string UbxTestFrame(char messageClass, char id, const std::string& payload)
{
    std::string body{messageClass, id, static_cast<char>(payload.size() & 0xFF),
                     static_cast<char>(payload.size() >> 8)};
    body += payload;
    return "\xB5\x62" + body + vantrel::UbxFrame::Check(body);
}

// A frame of Quectel's binary protocol (header AA F0), whose layout the
// station does not read: "$", CR, LF and NUL bytes among binary ones.
inline const std::string kQuectelTestFrame =
    std::string("\xAA\xF0\x0E\x00\x02\x01$\r\n\x00\x9A\r\xFF\x24\x7F\x10", 16);

} // namespace vantrel
