#include "sim/RestartSentence.h"

#include "nmea/NmeaChecksum.h"

#include <charconv>

namespace vantrel::sim {

std::optional<StartKind> RestartSentence::Parse(std::string_view line)
{
    constexpr std::string_view head = "$PSRF101,";
    if (line.substr(0, head.size()) != head)
        return std::nullopt;
    const std::size_t star = line.find('*');
    if (star == std::string_view::npos)
        return std::nullopt;
    const std::string_view digits = line.substr(star + 1);
    unsigned given = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), given, 16);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || digits.size() > 2)
        return std::nullopt;
    if (NmeaChecksum(line.substr(1, star - 1)) != given)
        return std::nullopt;
    const std::string_view body = line.substr(0, star);
    const std::string_view mode = body.substr(body.rfind(',') + 1);
    if (mode == "1")
        return StartKind::Hot;
    if (mode == "2")
        return StartKind::Warm;
    if (mode == "4")
        return StartKind::Cold;
    return std::nullopt;
}

} // namespace vantrel::sim
