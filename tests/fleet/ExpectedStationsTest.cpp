// The list of expected stations: its lines read as a person writes them,
// and merged into a snapshot so that a bench that never sent anything shows.
#include "fleet/ExpectedStations.h"

#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Each text is paired with the names Parse must return for it. In the third case '#' ends the
// name, and spaces, tab and CR are trimmed from its ends, yet the space inside "bench 2" stays, so
// the three lines that aren't blank give two names.
TEST(ExpectedStationsTest, ReadsOneNameALineWithCommentsBlanksAndRepeats)
{
    const struct {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"bench-1\nbench-2\n", {"bench-1", "bench-2"}},
        {"# room 3\n\n  bench-1  \t\r\nbench 2 # by the window\n", {"bench-1", "bench 2"}},
        {"bench-1\nbench-1\n", {"bench-1"}},
        {"bench-2\r\nbench-1", {"bench-2", "bench-1"}}, // the order given, no end of line needed
        {"   # only a comment\n\t\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpectedStations::Parse(c.text), c.names) << c.text;
}

TEST(ExpectedStationsTest, RefusesWhatIsNoListOfStations)
{
    const TemporaryDirectory dir("vantrel-expect");
    EXPECT_THROW(ExpectedStations::Read((dir / "missing").string()), std::runtime_error);
    EXPECT_THROW(ExpectedStations::Read(dir.Path().string()), std::runtime_error); // a directory
    // One byte past kMaxBytes is the smallest size that has to be refused.
    WriteFileBytes(dir / "huge", std::string(ExpectedStations::kMaxBytes + 1, 'x'));
    // The message is checked as well as the type, hence try and catch. FAIL() returns from the
    // test, so a read that wrongly succeeds ends it here.
    try {
        ExpectedStations::Read((dir / "huge").string());
        FAIL() << "a file over the limit was read";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("not a list of stations"));
    }
    WriteFileBytes(dir / "list", "bench-9\n");
    EXPECT_THAT(ExpectedStations::Read((dir / "list").string()), ElementsAre("bench-9"));
}

// Two stations in the snapshot and three listed names share bench-1, so the merge must give four
// entries: 2 + 3 - 1.
TEST(ExpectedStationsTest, MarksKnownStationsAndAddsTheNeverSeenInNameOrder)
{
    FleetSnapshot snapshot;
    StationStatus one;
    one.station = "bench-1";
    one.presence = StationStatus::Presence::Online;
    StationStatus three;
    three.station = "bench-3";
    snapshot.stations = {one, three};

    // The names are out of order on the way in, so the sorted result can't come from the list's
    // own order.
    ExpectedStations::MarkIn(snapshot, {"bench-4", "bench-1", "bench-2"});

    std::vector<std::string> names;
    for (const StationStatus& s : snapshot.stations)
        names.push_back(s.station);
    EXPECT_THAT(names, ElementsAre("bench-1", "bench-2", "bench-3", "bench-4"));
    // The indexes from here on rely on the name order checked above. bench-1 keeps its Online
    // presence: being expected sets a flag and doesn't replace the status already read.
    EXPECT_EQ(snapshot.stations[0].presence, StationStatus::Presence::Online);
    EXPECT_TRUE(snapshot.stations[0].expected);
    EXPECT_EQ(snapshot.stations[1].presence, StationStatus::Presence::NeverSeen);
    EXPECT_TRUE(snapshot.stations[1].expected);
    EXPECT_FALSE(snapshot.stations[2].expected); // on the server, not in the list: still shown
    EXPECT_EQ(snapshot.stations[3].presence, StationStatus::Presence::NeverSeen);
}

} // namespace
} // namespace vantrel
