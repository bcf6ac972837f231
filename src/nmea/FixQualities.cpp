#include "nmea/FixQualities.h"

namespace vantrel {

FixQualities FixQualities::Range(int first, int last)
{
    FixQualities qualities;
    for (int quality = first; quality <= last; ++quality)
        qualities.m_set.set(static_cast<std::size_t>(quality));
    return qualities;
}

FixQualities FixQualities::Standard()
{
    return Range(1, 2);
}

FixQualities FixQualities::UpToRtk()
{
    return Range(1, 5);
}

FixQualities FixQualities::OfBits(unsigned long bits)
{
    FixQualities qualities;
    qualities.m_set = decltype(m_set)(bits);
    return qualities;
}

std::optional<FixQualities> FixQualities::Parse(std::string_view text)
{
    FixQualities qualities;
    bool digitDue = true;
    for (const char c : text) {
        if (c == ' ')
            continue;
        if (digitDue && c >= '0' && c <= '0' + kHighest) {
            qualities.m_set.set(static_cast<std::size_t>(c - '0'));
            digitDue = false;
        } else if (!digitDue && c == ',') {
            digitDue = true;
        } else {
            return std::nullopt;
        }
    }
    if (digitDue || qualities.m_set.none())
        return std::nullopt;
    return qualities;
}

std::string FixQualities::Text() const
{
    std::string text;
    for (int quality = 0; quality <= kHighest; ++quality) {
        if (Counts(quality))
            text += (text.empty() ? "" : ",") + std::to_string(quality);
    }
    return text;
}

} // namespace vantrel
