#pragma once
// Stored texts (serial numbers, station and plan names) as a terminal may
// show them: a scanner or a hand may have put any byte in a serial number,
// and a control byte printed as such could move the cursor or clear the
// screen of the operator reading the list.
#include <string>
#include <string_view>

namespace vantrel {

// What a reader of the escaped text needs: a table keeps no tab (it would
// break the columns) and tells a stored backslash from an escape; a
// terminal line may keep its tabs and backslashes as they are.
struct TextEscaping {
    bool keepTab = false;
    bool doubleBackslash = true;
};

// The text with each byte of a control character (C0, DEL and C1, the tab
// unless kept) or of a sequence that is not UTF-8 as \xHH, and each
// backslash doubled when asked; every other character as it is.
std::string EscapedText(std::string_view text, TextEscaping rule = {});

} // namespace vantrel
