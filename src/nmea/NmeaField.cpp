#include "nmea/NmeaField.h"

#include "platform/CLocaleScope.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vantrel {

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The end of a field. Tested a character at a time: find_first_of would look
// each character of the sentence up in the set with a call of its own.
bool IsSeparator(char c)
{
    return c == ',' || c == '*';
}

// A field of digits with at most one point and an optional minus, as
// sentences carry numbers, read without a copy or a change of locale:
// from_chars rounds to the nearest double as strtod does. Anything else, and
// a number out of a double's range, is left to strtod.
std::optional<double> PlainDecimal(std::string_view field)
{
    std::size_t i = field.starts_with('-') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < field.size(); ++i) {
        if (field[i] >= '0' && field[i] <= '9')
            digit = true;
        else if (field[i] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    double value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

NmeaFields SplitNmeaFields(std::string_view sentence)
{
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    NmeaFields slots;
    const std::size_t first = sentence.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return slots;
    std::string_view rest = sentence.substr(first, sentence.find_last_not_of(kSpace) - first + 1);
    // "*" ends a field as "," does, so the checksum is the last piece and, as
    // the text after the last separator, is never stored.
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        const auto separator = std::find_if(rest.begin(), rest.end(), IsSeparator);
        if (separator == rest.end())
            break;
        const auto length = static_cast<std::size_t>(separator - rest.begin());
        slots[slot] = rest.substr(0, length);
        rest.remove_prefix(length + 1);
    }
    return slots;
}

int NmeaInt(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && IsCSpace(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

double NmeaDouble(std::string_view field)
{
    if (const std::optional<double> plain = PlainDecimal(field))
        return *plain;
    // strtod stops at the first NUL, as atof does on the sentence text.
    const std::string text(field);
    const CLocaleScope c;
    return std::strtod(text.c_str(), nullptr);
}

std::optional<double> NmeaDegrees(std::string_view field, std::string_view hemisphere)
{
    if (field.empty())
        return std::nullopt;
    const double value = NmeaDouble(field);
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::floor(value / 100);
    const double degrees = whole + (value - whole * 100) / 60;
    return hemisphere == "S" || hemisphere == "W" ? -degrees : degrees;
}

std::string FormatNumber(const char* format, double value)
{
    const CLocaleScope c;
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    if (length < 0)
        return {};
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    // Numbers near the limits of a double print to more than 300 digits.
    std::string wide(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(wide.data(), wide.size(), format, value);
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

} // namespace vantrel
