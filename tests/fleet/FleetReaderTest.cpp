// The snapshot read from a real server through the report role's rights:
// presence from the heartbeats, today's runs and first-pass yield as the
// yield views count them, the newest failure, the firmware figures of the
// view, and the server's refusals passed on.
#include "FleetServerFixture.h"

#include "fleet/FleetReader.h"
#include "stats/NumberText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace vantrel {
namespace {

using testing::HasSubstr;
using testing::Not;
using Presence = StationStatus::Presence;

// Gives the tests a snapshot read with the report login, and a lookup of one station in it by
// name.
class FleetReaderTest : public FleetServerFixture {
protected:
    // Opens a new connection for each call. A failure is recorded with EXPECT and an empty
    // snapshot returned, because ASSERT can't be used in a function that returns a value. The
    // threshold is in seconds.
    FleetSnapshot Read(double offlineAfter = 180)
    {
        auto server = FleetServer::Connect(Server().Socket(kReader));
        EXPECT_TRUE(server) << server.error;
        if (!server)
            return {};
        auto snapshot = FleetReader::Read(**server.value, offlineAfter);
        EXPECT_TRUE(snapshot) << snapshot.error;
        return snapshot ? *snapshot.value : FleetSnapshot{};
    }

    // The reference points into the snapshot passed in and is good only as long as that lives;
    // with a temporary, that is to the end of the full expression. A missing name throws, which
    // ends the test as failed instead of reading past the list.
    static const StationStatus& Station(const FleetSnapshot& snapshot, const std::string& name)
    {
        const auto found = std::find_if(snapshot.stations.begin(), snapshot.stations.end(),
                                        [&](const StationStatus& s) { return s.station == name; });
        if (found == snapshot.stations.end())
            throw std::runtime_error("no station " + name);
        return *found;
    }
};

TEST_F(FleetReaderTest, EachStationHasItsPresenceDayAndLastFailure)
{
    const FleetSnapshot snapshot = Read();
    ASSERT_EQ(snapshot.stations.size(), 4u); // bench-5 has runs but no station row
    // The first ten characters of takenAt are its date, YYYY-MM-DD, and must be the day that the
    // counts belong to.
    EXPECT_EQ(snapshot.takenAt.substr(0, 10), snapshot.day);
    // The day is the server's in UTC, not the local one of the test machine. Admin's output ends
    // its row with a newline, hence the one added here.
    EXPECT_EQ(Server().Admin("SELECT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD')"), snapshot.day + "\n");

    // Runs and modules are counted apart: bench-1 has 4 runs on 3 modules, 2 of which passed first
    // time. bench-3 has no runs today and still a last failure, so that reason isn't limited to
    // the day. Its markup and quotes must arrive character for character, with nothing escaped at
    // this stage.
    const struct {
        const char* station;
        Presence presence;
        bool heartbeat;
        const char* state;
        const char* serial;
        int runs, passed, modules, firstPass;
        const char* lastFailure;
    } expected[] = {
        {"bench-1", Presence::Online, true, "testing", "SN23-0412", 4, 3, 3, 2, "TTFF p95 48.2 s > 45.0 s"},
        // The ERROR is newer than the older FAIL; an ABORTED run is no failure.
        {"bench-2", Presence::Offline, true, "idle", "", 3, 1, 3, 1, "GPS port /dev/ttyUSB0 lost"},
        {"bench-3", Presence::Offline, false, "", "", 0, 0, 0, 0, "<script>alert(\"x\")</script> & 'quoted'"},
        {"bench-5", Presence::Offline, false, "", "", 1, 1, 1, 1, ""},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.station);
        const StationStatus& s = Station(snapshot, e.station);
        EXPECT_EQ(s.presence, e.presence);
        EXPECT_EQ(s.heartbeatAgeSeconds.has_value(), e.heartbeat);
        EXPECT_EQ(s.state, e.state);
        EXPECT_EQ(s.serial, e.serial);
        EXPECT_EQ(s.runsToday, e.runs);
        EXPECT_EQ(s.passedToday, e.passed);
        EXPECT_EQ(s.modulesToday, e.modules);
        EXPECT_EQ(s.firstPassToday, e.firstPass);
        EXPECT_EQ(s.lastFailureReason, e.lastFailure);
    }
    // 10 minutes ago by the server's clock, give or take the test's own time.
    EXPECT_NEAR(*Station(snapshot, "bench-2").heartbeatAgeSeconds, 600, 60);
}

TEST_F(FleetReaderTest, TheThresholdDecidesWhoIsOnline)
{
    // bench-2's heartbeat is 10 minutes old: online under a threshold of 15.
    EXPECT_EQ(Station(Read(15 * 60), "bench-2").presence, Presence::Online);
    // bench-1 is online at the default 180 seconds and offline at 5, so the sample's heartbeat has
    // to be older than 5 seconds and younger than 180.
    EXPECT_EQ(Station(Read(5), "bench-1").presence, Presence::Offline);
    // The snapshot carries the threshold it was judged by, so a reader of it can tell what offline
    // meant.
    EXPECT_EQ(Read(42).offlineAfterSeconds, 42);
}

TEST_F(FleetReaderTest, FirmwareFiguresAreTheViewsOfTheServer)
{
    const FleetSnapshot snapshot = Read();
    ASSERT_EQ(snapshot.firmwares.size(), 2u);
    // The view's rows are joined to text by the server and compared with the same text built from
    // the snapshot, so both the figures and the order by label must agree. In SQL a NULL part
    // makes the whole joined row NULL, so the sample needs both percentiles for each firmware.
    const std::string view = Server().Admin(
        "SELECT label || ' ' || runs || ' ' || ttff_p50 || ' ' || ttff_p95 FROM vantrel.yield_by_firmware ORDER BY label");
    std::string read;
    for (const FirmwareTtff& f : snapshot.firmwares)
        read += f.firmware + " " + std::to_string(f.runs) + " " + NumberText::Shortest(*f.p50) + " " +
                NumberText::Shortest(*f.p95) + "\n";
    EXPECT_EQ(read, view);
}

TEST_F(FleetReaderTest, ALoginWithoutTheReportRoleIsToldWhatItMayNotRead)
{
    // This role may log in but isn't in vantrel_report. The connection therefore succeeds, and the
    // refusal comes from the read, as an error in the result.
    Server().Admin("CREATE ROLE nobody_much LOGIN");
    auto server = FleetServer::Connect(Server().Socket("nobody_much"));
    ASSERT_TRUE(server) << server.error;
    const auto snapshot = FleetReader::Read(**server.value, 180);
    ASSERT_FALSE(snapshot);
    EXPECT_THAT(snapshot.error, HasSubstr("permission denied"));
}

TEST_F(FleetReaderTest, TheSessionOnlyReads)
{
    // The superuser's rights would allow the DELETE, so a refusal can only come from the session
    // being read-only.
    auto server = FleetServer::Connect(Server().Socket()); // even the superuser's
    ASSERT_TRUE(server) << server.error;
    const auto written = (*server.value)->Query("DELETE FROM vantrel.runs WHERE station = $1", {"bench-1"});
    ASSERT_FALSE(written);
    EXPECT_THAT(written.error, HasSubstr("read-only transaction"));
    // Counted over a separate admin call, to show that the four runs of bench-1 are still there.
    EXPECT_EQ(Server().Admin("SELECT count(*) FROM vantrel.runs WHERE station = 'bench-1'"), "4\n");
}

TEST_F(FleetReaderTest, APasswordIsRefusedAsTheStationRefusesIt)
{
    // The server would let this login in: the refusal comes first.
    Server().Admin(std::string("ALTER ROLE ") + kReader + " PASSWORD 's3cretpw'");
    // The password stands in the URI itself, between the login and the host, which is the form
    // that has to be refused.
    const std::string uri = "postgresql://" + std::string(kReader) + ":s3cretpw@127.0.0.1:" +
                            std::to_string(Server().Port()) + "/" + TemporaryPostgres::kDatabase;
    const auto server = FleetServer::Connect(uri);
    ASSERT_FALSE(server);
    // Connect must give the very text of ResultsServer::Refusal for the same URI, and that text
    // must not repeat the password.
    EXPECT_EQ(server.error, ResultsServer::Refusal(uri));
    EXPECT_THAT(server.error, Not(HasSubstr("s3cretpw")));
}

TEST_F(FleetReaderTest, AServerThatIsGoneIsSaid)
{
    // The address is taken while the server still runs; Stop then leaves a well-formed URI with
    // nobody behind it.
    const std::string uri = Server().Socket(kReader);
    Server().Stop();
    const auto server = FleetServer::Connect(uri);
    ASSERT_FALSE(server);
    EXPECT_THAT(server.error, HasSubstr("results server: "));
}

} // namespace
} // namespace vantrel
