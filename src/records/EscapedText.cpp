/*
 * Walks the text one decoded character at a time and copies it, doubles it or writes its bytes in
 * hex.
 */
#include "records/EscapedText.h"

#include "stats/Utf8.h"

#include <cstdio>

namespace vantrel {

std::string EscapedText(std::string_view text, TextEscaping rule)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8::Character c = Utf8::At(text, at);
        const bool c0 = c.code < 0x20 && !(rule.keepTab && c.code == '\t');
        const bool control = c0 || c.code == 0x7F || (c.code >= 0x80 && c.code < 0xA0);
        if (c.code == '\\' && rule.doubleBackslash) {
            escaped += "\\\\";
        } else if (c.valid && !control) {
            escaped.append(text.substr(at, c.length));
        } else {
            // Escapes bytes, not code points: U+0085, stored as C2 85, becomes \xC2\x85. Without
            // the cast a negative char would widen to eight hex digits and be cut off by hex[5].
            for (std::size_t i = 0; i < c.length; ++i) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[at + i]));
                escaped += hex;
            }
        }
        at += c.length;
    }
    return escaped;
}

} // namespace vantrel
