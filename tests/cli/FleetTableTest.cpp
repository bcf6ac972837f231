// The fleet's text table from values alone: what each presence says, the
// day's figures, and stored texts that cannot drive the terminal.
#include "SampleFleet.h"

#include "FleetTable.h"
#include "FleetText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace vantrel {
namespace {

using fleet_test::SampleFleet;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// getline drops the line ends, and a final line end adds no empty line.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(FleetTableTest, OneLineAStationWithItsStatusDayAndLastFailure)
{
    const std::vector<std::string> lines = LinesOf(FleetTable::Text(SampleFleet()));
    // The lines are the summary, the column heads and one for each of the four stations, so
    // indexes up to 5 are valid past this check.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Fleet at 2026-01-04 14:53:07 UTC, today 2026-01-04 (UTC): 4 stations: 1 online, 2 offline, "
                        "1 never seen; offline after 180 s without a heartbeat");
    EXPECT_THAT(lines[1], StartsWith("STATION"));
    EXPECT_THAT(lines[2], StartsWith("bench-1"));
    for (const char* text : {"online", "testing", "SN23-0412", "66.7 % (2 of 3)", "TTFF p95 48.2 s > 45.0 s"})
        EXPECT_THAT(lines[2], HasSubstr(text));
    EXPECT_THAT(lines[3], HasSubstr("OFFLINE, last heartbeat 12 min ago"));
    EXPECT_THAT(lines[4], HasSubstr("OFFLINE, no heartbeat"));
    EXPECT_THAT(lines[5], HasSubstr("NEVER SEEN"));
}

TEST(FleetTableTest, StoredTextsCannotDriveTheTerminal)
{
    const std::string text = FleetTable::Text(SampleFleet());
    // A raw escape byte would let a stored failure text clear the screen; it must come out as
    // visible characters.
    EXPECT_THAT(text, Not(HasSubstr("\x1b")));
    EXPECT_THAT(text, HasSubstr("\\x1B[2J"));
}

TEST(FleetTableTest, FirmwaresWithTheirTtffAndThoseWithoutAPassedTrial)
{
    const std::string text = FleetTable::Text(SampleFleet());
    // The column heads must follow the title directly, with no blank line between.
    EXPECT_THAT(text, HasSubstr("TTFF of passed trials by firmware:\nFIRMWARE"));
    EXPECT_THAT(text, testing::ContainsRegex("FW2\\.0 +5 +23\\.5 s +27\\.9 s"));
    // One trial that did not pass gives a count but no time, so both percentiles are dashes.
    EXPECT_THAT(text, testing::ContainsRegex("\\(not told\\) +1 +- +-"));
}

TEST(FleetTableTest, AgesReadAsAPersonSaysThem)
{
    // The unit changes at twice its size and the rest is cut off, not rounded: 119 s stays in
    // seconds, 120 s is 2 min, and 7199 s is 119.98 minutes and reads 119 min. A negative age, as
    // from clocks that disagree, reads 0 s.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "0 s"},          {59.9, "59 s"},  {119, "119 s"}, {120, "2 min"}, {7199, "119 min"},
                 {7200, "2 h"},       {172799, "47 h"}, {172800, "2 d"}, {-3, "0 s"}};
    for (const auto& c : cases)
        EXPECT_EQ(FleetText::Age(c.seconds), c.text) << c.seconds;
}

TEST(FleetTableTest, AnEmptyServerSaysSo)
{
    // The lists of stations and runs stay empty; the values set here are those of the heading.
    // Both tables must then say so in words.
    FleetSnapshot empty;
    empty.takenAt = "2026-01-04 00:00:00 UTC";
    empty.day = "2026-01-04";
    empty.offlineAfterSeconds = 180;
    const std::string text = FleetTable::Text(empty);
    EXPECT_THAT(text, HasSubstr("0 stations: 0 online"));
    EXPECT_THAT(text, HasSubstr("No stations.\n"));
    EXPECT_THAT(text, HasSubstr("No runs.\n"));
}

} // namespace
} // namespace vantrel
