#pragma once
// Numbers as text in the C locale, whatever locale the process runs in (a
// window toolkit may set one with a decimal comma).
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class NumberText {
public:
    // The shortest text that reads back as the same double.
    static std::string Shortest(double value);
    // Fixed-point with the given number of decimals.
    static std::string Fixed(double value, int decimals);
    // The whole text as a finite number; nothing for anything else.
    static std::optional<double> Parse(std::string_view text);
};

} // namespace vantrel
