#pragma once
// Windows: one word of a command line as the C runtime's argument parser
// reads it back. Quoted only when it holds a blank or a quote, or is empty,
// so that plain words stand as they are; for narrow and wide text alike.
#include <string>

namespace vantrel {

template <class Char>
std::basic_string<Char> QuotedWord(const std::basic_string<Char>& word)
{
    const Char special[] = {Char(' '), Char('\t'), Char('\n'), Char('\v'), Char('"'), Char(0)};
    if (!word.empty() && word.find_first_of(special) == std::basic_string<Char>::npos)
        return word;
    std::basic_string<Char> quoted(1, Char('"'));
    std::size_t backslashes = 0;
    for (const Char c : word) {
        if (c == Char('\\')) {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled.
        quoted.append(c == Char('"') ? backslashes * 2 + 1 : backslashes, Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, Char('\\'));
    return quoted + Char('"');
}

} // namespace vantrel
