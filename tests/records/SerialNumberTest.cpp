// Serial numbers checked against a plan, and shown escaped.
#include "records/EscapedText.h"
#include "records/SerialNumber.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

// Sets the two fields that decide whether a serial is taken and gives the plan a fixed name; the
// rest of the plan keeps its defaults. An empty pattern means no pattern: with it, even a serial
// holding a tab and a control byte is taken.
TestPlan PlanOf(bool askSerial, const char* pattern)
{
    TestPlan plan;
    plan.name = "RX10";
    plan.askSerial = askSerial;
    plan.serialPattern = pattern;
    return plan;
}

TEST(SerialNumber, ThePlanTakesOrRefusesASerial)
{
    // Exactly at the limit, so one more '7' makes 257 bytes. The expected refusal spells out 256
    // and must change along with kMaxBytes.
    const std::string longest(SerialNumber::kMaxBytes, '7');
    const struct {
        const char* name;
        TestPlan plan;
        std::string serial;
        // Empty when the serial is taken.
        std::string refusal;
    } cases[] = {
        {"asked and missing", PlanOf(true, ""), "", "The plan asks for the module's serial number; none was given."},
        {"not asked and missing", PlanOf(false, "^SN.+$"), "", ""},
        {"any serial without a pattern", PlanOf(true, ""), "x'); DROP TABLE runs;--\t\x01", ""},
        {"at the size limit", PlanOf(true, ""), longest, ""},
        {"beyond the size limit", PlanOf(false, ""), longest + "7", "The serial number is longer than 256 bytes."},
        {"matching the pattern", PlanOf(true, "^SN[0-9]{2}-[0-9]{4}$"), "SN23-0412", ""},
        {"matching only in part", PlanOf(true, "SN[0-9]{2}-[0-9]{4}"), "SN23-04125",
         "The serial number does not match the plan's pattern SN[0-9]{2}-[0-9]{4}."},
        {"a line end after a match", PlanOf(true, "^SN[0-9]{2}-[0-9]{4}$"), "SN23-0412\r",
         "The serial number does not match the plan's pattern ^SN[0-9]{2}-[0-9]{4}$."},
        {"not asked but given", PlanOf(false, "^SN.+$"), "23-0412",
         "The serial number does not match the plan's pattern ^SN.+$."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // askSerial matters only for an empty serial. A serial that is given must match the
        // pattern in whole even when the plan does not ask for one, so "23-0412" is refused there.
        EXPECT_EQ(SerialNumber::Refusal(c.serial, c.plan), c.refusal);
    }
}

TEST(SerialNumber, EscapedShowsEveryByteThatCouldActOrHide)
{
    // The "2J" literal stands apart because a hex escape in C++ swallows every hex digit after it,
    // so \x9B2 would be read as one escape.
    const struct {
        // A std::string, so that the row built with length 3 keeps its zero byte; a plain C string
        // would end at "a".
        std::string serial;
        std::string shown;
    } cases[] = {
        {"SN23-0412", "SN23-0412"},
        {"x'); DROP TABLE runs;--", "x'); DROP TABLE runs;--"},
        {"a\tb\r\n", "a\\x09b\\x0D\\x0A"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b]0;title\x07\x7f", "\\x1B]0;title\\x07\\x7F"},
        {"C:\\x41", "C:\\\\x41"},             // a backslash cannot pass for an escape
        {"Gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F"}, // UTF-8 stays as it is
        {"\xC2\x9B" "2J", "\\xC2\\x9B2J"},      // a C1 control in UTF-8
        {"\xFF\xC3(", "\\xFF\\xC3("},           // bytes that are not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(EscapedText(c.serial), c.shown);
    }
}

} // namespace
} // namespace vantrel
