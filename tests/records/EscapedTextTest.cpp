// Stored texts as a terminal shows them: control bytes, and bytes that are
// not UTF-8, as \xHH.
#include "records/EscapedText.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(EscapedText, ControlAndStrayBytesAndBackslashesAreEscapedAndTheRestKept)
{
    struct Case {
        std::string text;
        const char* escaped;
    };
    for (const Case& c : {
             Case{"SN-0042", "SN-0042"},
             Case{"", ""},
             Case{"a\tb\r\n", "a\\x09b\\x0D\\x0A"},
             Case{std::string("x\0y", 3), "x\\x00y"},
             Case{"\x1b[2J\x7f", "\\x1B[2J\\x7F"},
             Case{"C:\\x41", "C:\\\\x41"},
             Case{"Stra\xc3\x9f" "e", "Stra\xc3\x9f" "e"},
             // C1's CSI, in UTF-8 and as a lone byte; a cut-off sequence.
             Case{"\xc2\x9b" "2J|\x9b" "2J|\xe2\x82", "\\xC2\\x9B2J|\\x9B2J|\\xE2\\x82"},
         }) {
        EXPECT_EQ(vantrel::EscapedText(c.text), c.escaped);
    }
}

} // namespace

} // namespace vantrel
