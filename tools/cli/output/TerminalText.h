#pragma once
// What vantrel-cli prints as text: module replies, status lines and decoded
// fields carry bytes that a module sent, and a terminal acts on control
// sequences (retitling, resetting, moving the cursor). Control characters,
// C1 controls and bytes that are not UTF-8 are printed as \xHH instead;
// everything else, tabs included, stays as it is. log.txt keeps the bytes.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace vantrel {

class TerminalText {
public:
    static std::string Escape(std::string_view text);
    // A JSON document as one line, bytes that are not UTF-8 as U+FFFD.
    static std::string JsonLine(const nlohmann::json& document);
};

} // namespace vantrel
