// The texts the station shows of the receiver's state.
#include "nmea/NmeaReceiver.h"
#include "nmea/ReceiverText.h"

#include <gtest/gtest.h>

using vantrel::NmeaReceiver;
using vantrel::ReceiverChannels;
using vantrel::ReceiverState;
namespace ReceiverText = vantrel::ReceiverText;

namespace {

TEST(ReceiverText, GgaAndRmcBoxesInTheStationsFormats)
{
    struct Case {
        const char* name;
        const char* sentence;
        const char* utc;
        const char* local;
        const char* latitude;
        const char* longitude;
        const char* altitude;
    } cases[] = {
        {"a fix", "$GPGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*6E", "06:25:12", "14:25:12",
         "N  3150.7192", "E  11711.9278", "54.1M"},
        {"empty fields", "$GPGGA,,,,,,0,00,,,M,,M,,*66", "::", "8::", "  ", "  ", "M"},
        {"a short time", "$GPGGA,0625,,,,,0,00,,,,,,,*00", "06:25:", "14:25:", "  ", "  ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NmeaReceiver receiver;
        receiver.Take(c.sentence);
        const ReceiverState& s = receiver.State();
        EXPECT_EQ(ReceiverText::Utc(s), c.utc);
        EXPECT_EQ(ReceiverText::Local(s), c.local);
        EXPECT_EQ(ReceiverText::Latitude(s), c.latitude);
        EXPECT_EQ(ReceiverText::Longitude(s), c.longitude);
        EXPECT_EQ(ReceiverText::Altitude(s), c.altitude);
    }

    NmeaReceiver receiver;
    receiver.Take("$GPRMC,171002.972,A,5200.8519,N,00421.7812,E,1.0,000.0,120610,,,A*00");
    EXPECT_EQ(ReceiverText::Speed(receiver.State()), "1.8520Km");
    receiver.Take("$GPRMC,,V,,,,,,,,,,N*53");
    EXPECT_EQ(ReceiverText::Speed(receiver.State()), "0.0000Km");
}

TEST(ReceiverText, PowerAverageLeavesOutEmptyZeroAndNegativeValues)
{
    ReceiverChannels channels;
    EXPECT_FALSE(ReceiverText::PowerAverage(channels));
    channels[0].snr = "46";
    channels[1].snr = "41";
    channels[2].snr = "0";
    channels[3].snr = "39";
    channels[4].snr = "-5";
    EXPECT_FLOAT_EQ(*ReceiverText::PowerAverage(channels), 42.0f);
}

TEST(ReceiverText, PowerVerdictBandsBelongToTheHigherBandAtTheirThresholds)
{
    struct Case {
        float average;
        const char* text;
    } cases[] = {
        {17.9f, "Power very Low!  17.9dBHz"}, {18.0f, "Power Low!  18.0dBHz"},
        {33.9f, "Power Low!  33.9dBHz"},      {34.0f, "Power Normal!  34.0dBHz"},
        {42.0f, "Power Normal!  42.0dBHz"},   {44.0f, "Power High!  44.0dBHz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReceiverText::PowerVerdict(c.average), c.text);
    }
}

} // namespace
