#include "serial/NaturalOrder.h"

#include <cctype>

namespace vantrel {

namespace {

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The run of digits at the start of text, without its leading zeros (at least one digit
// stays), and how long the whole run was.
std::string_view DigitRun(std::string_view text, std::size_t& length)
{
    length = 0;
    while (length < text.size() && IsDigit(text[length]))
        ++length;
    std::size_t zeros = 0;
    while (zeros + 1 < length && text[zeros] == '0')
        ++zeros;
    return text.substr(zeros, length - zeros);
}

// Negative, zero or positive as the numbers compare: a longer number without leading zeros
// is larger, numbers of equal length compare as text. No value is formed, so a run of any
// length compares rightly.
int CompareNumbers(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

bool NaturalOrder::operator()(std::string_view a, std::string_view b) const
{
    while (!a.empty() && !b.empty()) {
        if (IsDigit(a.front()) && IsDigit(b.front())) {
            std::size_t lengthA = 0;
            std::size_t lengthB = 0;
            const int order = CompareNumbers(DigitRun(a, lengthA), DigitRun(b, lengthB));
            if (order != 0)
                return order < 0;
            // Equal values: fewer leading zeros first, so that the order stays strict.
            if (lengthA != lengthB)
                return lengthA < lengthB;
            a.remove_prefix(lengthA);
            b.remove_prefix(lengthB);
            continue;
        }
        if (a.front() != b.front())
            return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front());
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    return a.size() < b.size();
}

} // namespace vantrel
