#pragma once
// Stored texts (station names, serials, reasons: outside input) as HTML
// text or attribute values: control bytes and bytes that are not UTF-8 as
// \xHH, as the terminal shows them, then & < > " ' as character references,
// so that no text can open a tag, close an attribute or start a script.
#include <string>
#include <string_view>

namespace vantrel {

class HtmlText {
public:
    static std::string Escape(std::string_view text);
};

} // namespace vantrel
