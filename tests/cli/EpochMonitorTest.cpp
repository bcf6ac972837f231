// The monitor's epochs, taken from the window as its intake handles reads:
// an epoch is given whole once the next one begins, however the reads cut it.
#include "EpochMonitor.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using vantrel::EpochMonitor;
using vantrel::ReceiverEpoch;
using vantrel::StationConfig;

namespace {

// Two epochs that differ in every value the monitor gives, then the time of
// a third. The window neither tests checksums nor needs them.
const std::string kEpochA = "$GPGGA,120001.00,4807.0380,N,01131.0000,E,1,02,1.0,545.4,M,47.0,M,,*00\r\n"
                            "$GPGSA,A,3,04,09,,,,,,,,,,,2.0,1.0,1.7*00\r\n"
                            "$GPGSV,1,1,03,04,40,083,46,09,17,308,40,12,05,100,30*00\r\n"
                            "$GPRMC,120001.00,A,4807.0380,N,01131.0000,E,10.0,0.0,010124,,,A*00\r\n";
const std::string kEpochB = "$GPGGA,120002.00,3345.0000,S,07030.0000,W,2,01,1.0,12.0,M,0.0,M,,*00\r\n"
                            "$GPGSA,A,3,09,,,,,,,,,,,,2.0,1.0,1.7*00\r\n"
                            "$GPGSV,1,1,02,04,41,084,44,09,18,309,41*00\r\n"
                            "$GPRMC,120002.00,A,3345.0000,S,07030.0000,W,0.0,0.0,010124,,,A*00\r\n";
const std::string kNextGga = "$GPGGA,120003.00,3345.0000,S,07030.0000,W,2,01,1.0,12.0,M,0.0,M,,*00\r\n";

struct Expected {
    std::string utc;
    double latitude;
    double longitude;
    double altitude;
    double speed;
    int quality;
    int inView;
    int used;
    double averageCn0;
};

const Expected kA = {"12:00:01", 48 + 7.038 / 60, 11 + 31.0 / 60, 545.4, 18.52, 1, 3, 2, (46 + 40) / 2.0};
const Expected kB = {"12:00:02", -(33 + 45.0 / 60), -(70 + 30.0 / 60), 12.0, 0.0, 2, 2, 1, 41.0};

std::vector<std::string> Cut(const std::string& stream, std::size_t bytes)
{
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < stream.size(); at += bytes)
        reads.push_back(stream.substr(at, bytes));
    return reads;
}

class EpochMonitorTest : public ::testing::Test {
protected:
    std::vector<ReceiverEpoch> Feed(const std::vector<std::string>& reads)
    {
        for (const std::string& read : reads)
            m_station.TakeNmeaRead(read);
        return m_monitor.TakeEpochs();
    }

    EpochMonitor m_monitor; // outlives the station that calls it
    vantrel::Station m_station;

    void SetUp() override { m_monitor.Attach(m_station); }
};

TEST_F(EpochMonitorTest, EachEpochIsGivenWholeOnceTheNextBegins)
{
    struct Row {
        const char* name;
        std::vector<std::string> reads;
        std::vector<Expected> epochs;
    };
    // Ten epochs a second show as one: the UTC box has whole seconds, and the
    // last epoch of the second gives the values.
    const std::string tenHz = "$GPGGA,120001.90,4807.0380,N,01131.0000,E,1,02,1.0,545.4,M,47.0,M,,*00\r\n"
                              "$GPRMC,120001.90,A,4807.0380,N,01131.0000,E,20.0,0.0,010124,,,A*00\r\n";
    Expected lastTenth = kA;
    lastTenth.speed = 37.04;
    const std::vector<Row> rows = {
        {"one read per epoch", {kEpochA, kEpochB, kNextGga}, {kA, kB}},
        {"reads that cut sentences and epochs", Cut(kEpochA + kEpochB + kNextGga, 37), {kA, kB}},
        {"one read holding everything", {kEpochA + kEpochB + kNextGga}, {kA, kB}},
        {"the epoch under way is not given", {kEpochA, kEpochB}, {kA}},
        {"ten epochs a second", {kEpochA, tenHz, kEpochB}, {lastTenth}},
        {"sentences without a time are no epoch", {"$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n", kEpochA, kEpochA}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<ReceiverEpoch> epochs = Feed(row.reads);
        ASSERT_EQ(epochs.size(), row.epochs.size());
        for (std::size_t i = 0; i < epochs.size(); ++i) {
            const ReceiverEpoch& got = epochs[i];
            const Expected& want = row.epochs[i];
            SCOPED_TRACE(want.utc);
            EXPECT_EQ(got.utc, want.utc);
            ASSERT_TRUE(got.latitude && got.longitude && got.altitude && got.speed && got.averageCn0);
            EXPECT_NEAR(*got.latitude, want.latitude, 1e-9);
            EXPECT_NEAR(*got.longitude, want.longitude, 1e-9);
            EXPECT_NEAR(*got.altitude, want.altitude, 1e-9);
            EXPECT_NEAR(*got.speed, want.speed, 1e-3);
            EXPECT_TRUE(got.fixed);
            EXPECT_EQ(got.quality, want.quality);
            EXPECT_EQ(got.inView, want.inView);
            EXPECT_EQ(got.used, want.used);
            EXPECT_NEAR(*got.averageCn0, want.averageCn0, 1e-9);
        }
        // The next row starts from a window that shows no time; the epoch
        // under way ends here and is dropped with the row.
        Feed({"$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n"});
    }
}

TEST_F(EpochMonitorTest, AnEpochWithoutFixHasNoPositionSpeedOrSignal)
{
    const std::string noFix = "$GPGGA,120001.00,,,,,0,00,99.99,,M,,M,,*00\r\n"
                              "$GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99*00\r\n"
                              "$GPGSV,1,1,02,04,40,083,,09,17,308,*00\r\n";
    const std::vector<ReceiverEpoch> epochs = Feed({noFix, kNextGga});
    ASSERT_EQ(epochs.size(), 1u);
    const ReceiverEpoch& epoch = epochs[0];
    EXPECT_FALSE(epoch.fixed);
    EXPECT_EQ(epoch.quality, 0);
    EXPECT_FALSE(epoch.latitude || epoch.longitude || epoch.altitude || epoch.speed || epoch.averageCn0);
    EXPECT_EQ(epoch.inView, 2);
    EXPECT_EQ(epoch.used, 0);
    EXPECT_EQ(epoch.ToJson()["lat_deg"], nullptr);
    EXPECT_EQ(epoch.Line(), "12:00:01  lat -  lon -  alt -  speed -  NO FIX (quality 0)  sats 0 used of 2 in view  "
                            "C/N0 -");
}

TEST_F(EpochMonitorTest, EveryTalkerGivesTheCountsBySystem)
{
    StationConfig settings = m_station.Settings();
    StationConfig::ChooseTalkers(settings, true);
    m_station.SetSettings(settings);
    const std::string epoch = "$GNGGA,120001.00,4807.0380,N,01131.0000,E,1,03,1.0,545.4,M,47.0,M,,*00\r\n"
                              "$GNGSA,A,3,04,09,,,,,,,,,,,2.0,1.0,1.7,1*00\r\n"
                              "$GNGSA,A,3,70,,,,,,,,,,,,2.0,1.0,1.7,2*00\r\n"
                              "$GPGSV,1,1,03,04,40,083,46,09,17,308,40,12,05,100,30,1*00\r\n"
                              "$GLGSV,1,1,01,70,20,100,37,1*00\r\n";
    const std::vector<ReceiverEpoch> epochs =
        Feed({epoch, "$GNGGA,120002.00,4807.0380,N,01131.0000,E,1,03,1.0,545.4,M,47.0,M,,*00\r\n"});
    ASSERT_EQ(epochs.size(), 1u);
    const ReceiverEpoch& e = epochs[0];
    EXPECT_EQ(e.inView, 4);
    EXPECT_EQ(e.used, 3);
    ASSERT_TRUE(e.averageCn0);
    EXPECT_DOUBLE_EQ(*e.averageCn0, (46 + 40 + 37) / 3.0);
    EXPECT_EQ(e.Line().substr(e.Line().rfind("dB-Hz")), "dB-Hz  G 2/3  R 1/1");
    const nlohmann::json systems = e.ToJson()["systems"];
    ASSERT_EQ(systems.size(), 2u);
    EXPECT_EQ(systems[1], (nlohmann::json{{"system", "R"}, {"in_view", 1}, {"used", 1}, {"mean_cn0_dbhz", 37.0}}));
}

} // namespace
