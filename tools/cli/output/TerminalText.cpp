#include "TerminalText.h"

#include "records/EscapedText.h"

namespace vantrel {

std::string TerminalText::JsonLine(const nlohmann::json& document)
{
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TerminalText::Escape(std::string_view text)
{
    return EscapedText(text, {.keepTab = true, .doubleBackslash = false});
}

} // namespace vantrel
