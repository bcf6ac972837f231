// NmeaReceiver on its own: what each sentence kind decodes into the state,
// what a piece reports as updated, and what the line counters count.
#include "nmea/NmeaReceiver.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using vantrel::LineCounts;
using vantrel::NmeaReceiver;
using vantrel::ReceiverChannels;
using vantrel::ReceiverState;
using vantrel::SentenceKind;
namespace ReceiverUpdate = vantrel::ReceiverUpdate;

namespace {

constexpr const char* kGgaFix = "$GPGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*6E";
constexpr const char* kGgaNone = "$GPGGA,,,,,,0,00,,,M,,M,,*66";
constexpr const char* kGsv1 = "$GPGSV,3,1,10,12,73,067,,30,67,271,39,14,44,267,,09,28,136,*70";
constexpr const char* kGsv2 = "$GPGSV,3,2,10,05,20,100,30,06,21,101,31,07,22,102,32,08,23,103,33*70";
constexpr const char* kGsv3 = "$GPGSV,3,3,10,01,40,083,46,02,17,308,41*78";

unsigned TakeAll(NmeaReceiver& receiver, std::initializer_list<std::string> pieces)
{
    unsigned updated = 0;
    for (const std::string& piece : pieces)
        updated = receiver.Take(piece);
    return updated;
}

TEST(NmeaReceiverGga, KeepsFieldsAsReceivedAndAsValues)
{
    NmeaReceiver receiver;
    EXPECT_EQ(receiver.Take(kGgaFix), ReceiverUpdate::Gga | ReceiverUpdate::FixFlag);
    const ReceiverState& s = receiver.State();
    EXPECT_EQ(s.utc, "062512.00");
    ASSERT_TRUE(s.utcTime);
    EXPECT_EQ(s.utcTime->hour, 6);
    EXPECT_EQ(s.utcTime->minute, 25);
    EXPECT_DOUBLE_EQ(s.utcTime->second, 12.0);
    EXPECT_EQ(s.latitude, "3150.7192");
    EXPECT_EQ(s.latitudeHemisphere, "N");
    EXPECT_EQ(s.longitude, "11711.9278");
    EXPECT_EQ(s.longitudeHemisphere, "E");
    EXPECT_NEAR(*s.latitudeDeg, 31 + 50.7192 / 60, 1e-9);
    EXPECT_NEAR(*s.longitudeDeg, 117 + 11.9278 / 60, 1e-9);
    EXPECT_EQ(s.altitude, "54.1");
    EXPECT_EQ(s.altitudeUnit, "M");
    EXPECT_DOUBLE_EQ(*s.altitudeM, 54.1);
    EXPECT_EQ(s.quality, 1);
    EXPECT_FALSE(s.noPosition);
    EXPECT_TRUE(s.fixed);
}

TEST(NmeaReceiverGga, EmptyFieldsGiveNoValuesAndNoFix)
{
    NmeaReceiver receiver;
    receiver.Take(kGgaFix);
    receiver.Take(kGgaNone);
    const ReceiverState& s = receiver.State();
    EXPECT_EQ(s.utc, "");
    EXPECT_FALSE(s.utcTime);
    EXPECT_FALSE(s.latitudeDeg);
    EXPECT_FALSE(s.longitudeDeg);
    EXPECT_FALSE(s.altitudeM);
    EXPECT_EQ(s.altitudeUnit, "M");
    EXPECT_EQ(s.quality, 0);
    EXPECT_TRUE(s.noPosition);
    EXPECT_FALSE(s.fixed);
}

TEST(NmeaReceiverGga, TimesThatAreNoClockTimeGiveNoValueButAreKeptAsReceived)
{
    const std::string many(120, '9');
    for (const std::string& utc : {std::string("0625"), std::string("06251x"), std::string("062512e999"), "0625" + many, std::string("062561.0")}) {
        SCOPED_TRACE(utc);
        NmeaReceiver receiver;
        receiver.Take("$GPGGA," + utc + ",3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*00");
        receiver.Take("$GPGGA," + utc + ",3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*00");
        EXPECT_EQ(receiver.State().utc, utc);
        EXPECT_FALSE(receiver.State().utcTime);
        EXPECT_EQ(receiver.State().counts.utcGaps, 0u);
    }
}

TEST(NmeaReceiverGga, QualityDecidesTheFixUnlessTheChipReportDoes)
{
    struct Case {
        const char* name;
        const char* gga;
        bool chipDecides;
        bool fixed;      // starting from a set fix flag
        bool flagWritten;
    } cases[] = {
        {"GPS fix", kGgaFix, false, true, true},
        {"DGPS fix", "$GPGGA,062512.00,3150.7192,S,11711.9278,W,2,08,1.0,54.1,M,0.0,M,,*00", false, true, true},
        {"dead reckoning is no fix", "$GPGGA,062512.00,3150.7192,N,11711.9278,E,6,08,1.0,54.1,M,0.0,M,,*00", false,
         false, true},
        {"a fix leaves the chip's flag alone", kGgaFix, true, true, false},
        {"no fix clears it whoever decides", kGgaNone, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NmeaReceiver receiver;
        receiver.SetChipReportDecidesFix(c.chipDecides);
        // A position first: without one, every piece clears the fix flag.
        receiver.Take(kGgaFix);
        receiver.Take("$PGLOR,FIX,1.0*00");
        const unsigned updated = receiver.Take(c.gga);
        EXPECT_EQ(receiver.State().fixed, c.fixed);
        EXPECT_EQ((updated & ReceiverUpdate::FixFlag) != 0, c.flagWritten);
    }
}

TEST(NmeaReceiverGga, AFixTheChipMustConfirmIsReportedButNotFlagged)
{
    NmeaReceiver receiver;
    receiver.SetChipReportDecidesFix(true);
    receiver.Take(kGgaFix);
    EXPECT_TRUE(receiver.State().fixReported);
    EXPECT_FALSE(receiver.State().fixed);
    receiver.Take("$PGLOR,FIX,1.0*00");
    EXPECT_TRUE(receiver.State().fixed);
    receiver.Take(kGgaNone);
    EXPECT_FALSE(receiver.State().fixReported);
    EXPECT_FALSE(receiver.State().fixed);
}

TEST(NmeaReceiverGga, SouthAndWestAreNegative)
{
    NmeaReceiver receiver;
    receiver.Take("$GPGGA,062512.00,3150.7192,S,11711.9278,W,1,08,1.0,-5.0,M,0.0,M,,*00");
    EXPECT_LT(*receiver.State().latitudeDeg, -31);
    EXPECT_LT(*receiver.State().longitudeDeg, -117);
    EXPECT_DOUBLE_EQ(*receiver.State().altitudeM, -5.0);
}

TEST(NmeaReceiverChipFix, LastsUntilTheNextPieceAndKeepsItsTime)
{
    NmeaReceiver receiver;
    receiver.Take(kGgaFix);
    EXPECT_EQ(receiver.Take("$PGLOR,FIX,3.8*00"), ReceiverUpdate::ChipFix);
    EXPECT_TRUE(receiver.State().chipFix);
    EXPECT_TRUE(receiver.State().fixed);
    EXPECT_FLOAT_EQ(receiver.State().chipTtff, 3.8f);
    receiver.Take("");
    EXPECT_FALSE(receiver.State().chipFix);
    EXPECT_FLOAT_EQ(receiver.State().chipTtff, 3.8f);
}

TEST(NmeaReceiverRmc, SpeedInKnotsAndDate)
{
    NmeaReceiver receiver;
    receiver.Take(kGgaFix);
    EXPECT_EQ(receiver.Take("$GPRMC,171002.972,A,5200.8519,N,00421.7812,E,10.0,000.0,120610,,,A*00"),
              ReceiverUpdate::Rmc);
    const ReceiverState& s = receiver.State();
    EXPECT_DOUBLE_EQ(s.speedKnots, 10.0);
    EXPECT_DOUBLE_EQ(s.SpeedKmh(), 18.52);
    EXPECT_EQ(s.date, "120610");
    ASSERT_TRUE(s.utcDate);
    EXPECT_EQ(s.utcDate->day, 12);
    EXPECT_EQ(s.utcDate->month, 6);
    EXPECT_EQ(s.utcDate->year, 2010);

    receiver.Take("$GPRMC,,V,,,,,,,,,,N*53");
    EXPECT_DOUBLE_EQ(receiver.State().speedKnots, 0);
    EXPECT_FALSE(receiver.State().utcDate);
}

TEST(NmeaReceiverGsv, MessagesFillTheirFourChannelsAndAShortOneEmptiesTheRest)
{
    NmeaReceiver receiver;
    receiver.Take(kGgaFix); // a position, so that other pieces keep the channels
    EXPECT_EQ(receiver.Take(kGsv1), ReceiverUpdate::Gsv);
    receiver.Take("$GPGSV,3,3,10,99,1,2,3,98,1,2,3,97,1,2,3,96,1,2,3*00");
    receiver.Take(kGsv3);
    const ReceiverState& s = receiver.State();
    EXPECT_EQ(s.satsInView, 10);
    EXPECT_EQ(s.channels[0].prn, "12");
    EXPECT_EQ(s.channels[0].snr, "");
    EXPECT_EQ(s.channels[1].snr, "39");
    EXPECT_EQ(s.channels[8].prn, "01");
    EXPECT_EQ(s.channels[8].elevation, "40");
    EXPECT_EQ(s.channels[8].azimuth, "083");
    EXPECT_EQ(s.channels[8].snr, "46");
    EXPECT_EQ(s.channels[10].prn, "") << "message 3 carried two satellites";
    EXPECT_EQ(s.channels[11].snr, "");
    EXPECT_EQ(s.channels[4].prn, "") << "message 2 never came";
}

TEST(NmeaReceiverGsv, ACycleCompletesOnceOnItsLastMessage)
{
    struct Case {
        const char* name;
        std::initializer_list<std::string> pieces;
        int completions;
    } cases[] = {
        {"three messages", {kGsv1, kGsv2, kGsv3}, 1},
        {"message 2 lost", {kGsv1, kGsv3}, 0},
        {"two cycles", {kGsv1, kGsv2, kGsv3, kGsv1, kGsv2, kGsv3}, 2},
        {"one message", {"$GPGSV,1,1,02,01,40,083,46,02,17,308,41*00"}, 1},
        {"four messages: on the fourth",
         {"$GPGSV,4,1,16,01,1,1,1*00", "$GPGSV,4,2,16,05,1,1,1*00", "$GPGSV,4,3,16,09,1,1,1*00",
          "$GPGSV,4,4,16,13,1,1,1*00"},
         1},
        {"no total", {"$GPGSV,,1,,01,1,1,1*00"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NmeaReceiver receiver;
        int completions = 0;
        for (const std::string& piece : c.pieces)
            completions += (receiver.Take(piece) & ReceiverUpdate::CycleComplete) != 0;
        EXPECT_EQ(completions, c.completions);
    }
}

TEST(NmeaReceiverGsa, MarksTheChannelsShowingAListedSatelliteWhereverListed)
{
    NmeaReceiver receiver;
    receiver.Take(kGgaFix);
    TakeAll(receiver, {kGsv1, kGsv2, kGsv3});
    EXPECT_EQ(receiver.Take("$GPGSA,A,3,46,01,09,,,,,,,,,,2.3,1.0,2.0*00"), ReceiverUpdate::Gsa);
    const ReceiverChannels& channels = receiver.State().channels;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(i);
        const bool listed = channels[i].prn == "01" || channels[i].prn == "09";
        EXPECT_EQ(channels[i].used, listed ? "1" : "");
    }
    // A GSV message that brings a listed satellite marks it at once.
    receiver.Take("$GPGSV,3,1,10,46,73,067,,30,67,271,39,14,44,267,,09,28,136,*00");
    EXPECT_EQ(receiver.State().channels[0].used, "1");
}

TEST(NmeaReceiverClear, PiecesBlankTheSatellitesOnlyWhileThereIsNoPosition)
{
    NmeaReceiver receiver;
    receiver.Take(kGsv1);
    EXPECT_EQ(receiver.Take(""), ReceiverUpdate::Cleared);
    EXPECT_EQ(receiver.State().channels[0].prn, "");
    EXPECT_EQ(receiver.State().satsInView, 0);

    receiver.Take(kGgaFix);
    receiver.Take(kGsv1);
    EXPECT_EQ(receiver.Take(""), 0u);
    EXPECT_EQ(receiver.State().channels[0].prn, "12");

    // A GGA without position blanks them in the same piece.
    EXPECT_EQ(receiver.Take(kGgaNone), ReceiverUpdate::Gga | ReceiverUpdate::FixFlag | ReceiverUpdate::Cleared);
    EXPECT_EQ(receiver.State().channels[0].prn, "");

    EXPECT_EQ(receiver.Take("$PGLOR,FIX,1.0*00"), ReceiverUpdate::ChipFix | ReceiverUpdate::Cleared);
    EXPECT_FALSE(receiver.State().fixed) << "the chip's report without a position is blanked in its own piece";
    receiver.Take(kGgaFix);
    receiver.Take("$PGLOR,FIX,1.0*00");
    ASSERT_TRUE(receiver.State().fixed);
    receiver.ClearSatellites();
    EXPECT_FALSE(receiver.State().fixed);
}

TEST(NmeaReceiverCounts, CountsSentencesMismatchesShortUnknownAndGaps)
{
    NmeaReceiver receiver;
    TakeAll(receiver, {
                          "$GPGGA,000000.00,,,,,0,00,,,M,,M,,*XX", // checksum mismatch, still taken
                          "$GPGGA,000001.00,,,,,0,00,,,M,,M,,*XX",
                          "\n$GPGGA,000001.50,,,,,0,00,,,M,,M,,", // 10 Hz: same epoch; no checksum
                          "$GPGGA,000004.00,,,,,0,00,,,M,,M,,",   // a gap
                          "$GPRMC,,V,,,,,,,,,,N*53",
                          "$GPGSA,A,1*00",      // too short, and a mismatch
                          "$GNGGA,1,2*00",      // another talker: unknown
                          "$PSRF150,1*3E",      // unknown
                          "",                   // no sentence at all
                          "tail without dollar",
                          "$GPGSV,1,1,00*79",
                          "$PGLOR,FIX,1.0",
                          "$GPGGA,235959.00,,,,,0,00,,,M,,M,,",
                          "$GPGGA,000000.00,,,,,0,00,,,M,,M,,", // midnight is no gap
                      });
    const LineCounts& counts = receiver.State().counts;
    EXPECT_EQ(counts.Sentences(SentenceKind::Gga), 6u);
    EXPECT_EQ(counts.Sentences(SentenceKind::Rmc), 1u);
    EXPECT_EQ(counts.Sentences(SentenceKind::Gsa), 1u);
    EXPECT_EQ(counts.Sentences(SentenceKind::Gsv), 1u);
    EXPECT_EQ(counts.Sentences(SentenceKind::ChipFix), 1u);
    EXPECT_EQ(counts.unknown, 2u);
    EXPECT_EQ(counts.tooShort, 1u);
    EXPECT_EQ(counts.checksumMismatches, 4u);
    EXPECT_EQ(counts.utcGaps, 2u) << "000001 to 000004, and 000004 to 235959";
}

} // namespace
