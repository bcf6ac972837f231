#pragma once
// Reading the fields of a received NMEA sentence, and writing numbers into
// the texts the window shows. Numbers are read the way the C library's atoi
// and atof read them (leading white space, a sign, the leading digits; 0 when
// there are none), but always with '.' as the decimal point whatever locale
// the process runs in, and without undefined results on overlong numbers.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The fields of one sentence: slot 0 holds "$" and the sentence name, slot n
// the n-th comma-separated field; slots the sentence does not reach are empty.
constexpr std::size_t kNmeaSlots = 22;
using NmeaFields = std::array<std::string, kNmeaSlots>;

// Cuts one sentence into its slots: white space trimmed from both ends, then
// cut at every "," and "*". The text after the last separator (normally the
// checksum) is never stored, and fields beyond the last slot are dropped.
NmeaFields SplitNmeaFields(std::string_view sentence);

// atoi of a field, held to the range of int where atoi would overflow.
int NmeaInt(std::string_view field);

// atof of a field (decimal, "inf" and "nan" as strtod reads them).
double NmeaDouble(std::string_view field);

// An NMEA angle, ddmm.mmmm (latitude) or dddmm.mmmm (longitude), with its
// hemisphere letter, as degrees: south and west negative. None for an empty
// or unreadable field.
std::optional<double> NmeaDegrees(std::string_view field, std::string_view hemisphere);

// snprintf of one number with a printf format such as "%.4fKm", with '.' as
// the decimal point.
std::string FormatNumber(const char* format, double value);

} // namespace vantrel
