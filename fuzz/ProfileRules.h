#pragma once
// What a private-profile file gives back for a name or value, by the rules
// the reader documents: names match trimmed and without regard to case; a
// value reads trimmed of blanks and of one pair of matching outer quotes.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

inline std::string_view ProfileTrim(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\v\f";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

inline bool ProfileSameName(std::string_view a, std::string_view b)
{
    a = ProfileTrim(a);
    b = ProfileTrim(b);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

inline std::string ProfileReadBack(std::string_view value)
{
    value = ProfileTrim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// A default that no file can hold, so that "missing" is told from any value.
inline const std::string kProfileMissing("\n<missing>\n");
