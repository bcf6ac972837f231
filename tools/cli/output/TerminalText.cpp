#include "TerminalText.h"

#include "stats/Utf8.h"

#include <cstdio>

std::string TerminalText::JsonLine(const nlohmann::json& document)
{
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TerminalText::Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8::Character c = Utf8::At(text, at);
        const bool control = c.code < 0x20 ? c.code != '\t' : c.code == 0x7F || (c.code >= 0x80 && c.code < 0xA0);
        if (c.valid && !control) {
            out.append(text.substr(at, c.length));
        } else {
            // Each byte of the character, so nothing is lost.
            for (std::size_t i = 0; i < c.length; ++i) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[at + i]));
                out += hex;
            }
        }
        at += c.length;
    }
    return out;
}
