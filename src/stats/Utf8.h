#pragma once
// Reading text that should be UTF-8 but may hold any bytes: names of ports
// and files, and what a module sent. Writers of SVG and of terminal output
// decode it one character at a time and decide what to do with a byte that
// starts no valid character.
#include <cstddef>
#include <string_view>

namespace vantrel {

class Utf8 {
public:
    struct Character {
        char32_t code = 0;       // the character; the byte itself when not valid
        std::size_t length = 1;  // bytes it takes
        bool valid = false;      // false: a byte that starts no valid character
    };

    // The character that starts at `at` (< text.size()). Overlong forms,
    // surrogates and values above U+10FFFF are not valid.
    static Character At(std::string_view text, std::size_t at);
    // The character in UTF-8.
    static void Append(std::string& out, char32_t code);
};

} // namespace vantrel
