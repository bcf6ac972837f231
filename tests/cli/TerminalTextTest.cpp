// Text that vantrel-cli prints: bytes a module sent must not drive the
// operator's terminal.
#include "TerminalText.h"

#include <gtest/gtest.h>

using vantrel::TerminalText;

namespace {

TEST(TerminalTextTest, ControlsAndStrayBytesArePrintedAsHex)
{
    const struct {
        std::string in;
        std::string out;
    } rows[] = {
        {"OK\x1b]0;TITLE\x07\x1b" "c", "OK\\x1B]0;TITLE\\x07\\x1Bc"}, // retitle and reset
        {std::string("12\0:00", 6), "12\\x00:00"},
        {"a\tb\r\n", "a\tb\\x0D\\x0A"},
        {"\xC2\x9B" "2J", "\\xC2\\x9B2J"},            // C1 control sequence introducer
        {"48\xC2\xB0N caf\xC3\xA9", "48\xC2\xB0N caf\xC3\xA9"}, // UTF-8 stays
        {"\xFF\xE2\x82", "\\xFF\\xE2\\x82"},          // not UTF-8
        {"\x7F", "\\x7F"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TerminalText::Escape(row.in), row.out) << row.out;
        // Printing escaped text again changes nothing (side-by-side runs
        // print their children's lines).
        EXPECT_EQ(TerminalText::Escape(row.out), row.out);
    }
}

} // namespace
