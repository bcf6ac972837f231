#include "nmea/NmeaChecksum.h"

#include <charconv>

namespace vantrel {

unsigned char NmeaChecksum(std::string_view body)
{
    unsigned char sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

std::optional<bool> NmeaChecksumMatches(std::string_view sentence)
{
    const std::size_t dollar = sentence.find('$');
    if (dollar == std::string_view::npos)
        return std::nullopt;
    const std::size_t star = sentence.find('*', dollar);
    if (star == std::string_view::npos)
        return std::nullopt;
    // Two hex digits, either case; anything else where they belong cannot
    // match whatever the body.
    const std::string_view digits = sentence.substr(star + 1, 2);
    unsigned given = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), given, 16);
    if (digits.size() != 2 || ec != std::errc() || end != digits.data() + digits.size())
        return false;
    return given == NmeaChecksum(sentence.substr(dollar + 1, star - dollar - 1));
}

} // namespace vantrel
