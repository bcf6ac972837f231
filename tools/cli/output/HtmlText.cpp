/*
 * Makes a text fit for HTML in two stages: EscapedText deals with the raw bytes, then five markup
 * characters become character references.
 */
#include "HtmlText.h"

#include "records/EscapedText.h"

namespace vantrel {

std::string HtmlText::Escape(std::string_view text)
{
    std::string html;
    // Each character is replaced once, so the & of a reference just written is not escaped again.
    for (const char c : EscapedText(text, {.keepTab = false, .doubleBackslash = false})) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        case '\'': html += "&#39;"; break;
        default: html += c;
        }
    }
    return html;
}

} // namespace vantrel
