// NmeaReceiver decoding every talker: which sentences it takes in each mode,
// how the cycles of several systems and signals make one sky, which
// satellites GSA lists mark used, the twelve channels and the counts by
// system. The checksums are wrong on purpose: the receiver counts them and
// still takes the sentence.
#include "nmea/NmeaReceiver.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using vantrel::ConstellationCounts;
using vantrel::NmeaReceiver;
using vantrel::ReceiverChannel;
using vantrel::ReceiverState;
using vantrel::Talkers;
namespace ReceiverUpdate = vantrel::ReceiverUpdate;

namespace {

// A receiver with a position, so that pieces do not blank the satellites.
NmeaReceiver Positioned(Talkers talkers)
{
    NmeaReceiver receiver;
    // The talkers are set before the GGA because its talker is GN: on Talkers::Gp the receiver
    // ignores that sentence and would be returned without a position.
    receiver.SetTalkers(talkers);
    receiver.Take("$GNGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*00");
    return receiver;
}

void Feed(NmeaReceiver& receiver, std::initializer_list<const char*> pieces)
{
    for (const char* piece : pieces)
        receiver.Take(piece);
}

// One label per occupied channel, in channel order, with "u" appended when the used field is not
// empty. Empty channels are skipped, so a label's index equals its channel's index only while no
// gap comes before it.
std::vector<std::string> Labels(const ReceiverState& state)
{
    std::vector<std::string> labels;
    for (const ReceiverChannel& channel : state.channels) {
        if (!channel.prn.empty())
            labels.push_back(channel.prn + (channel.used.empty() ? "" : "u"));
    }
    return labels;
}

TEST(NmeaReceiverTalkers, GpAloneIgnoresOtherTalkersAndAllTakesThemAsGp)
{
    struct Case {
        const char* piece;
        // The update flags expected from the same piece in the two modes; 0 means that it updates
        // nothing.
        unsigned gp;
        unsigned all;
    };
    const Case cases[] = {
        {"$GNGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*00", 0,
         ReceiverUpdate::Gga | ReceiverUpdate::FixFlag},
        {"$GLGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*00", 0,
         ReceiverUpdate::Gga | ReceiverUpdate::FixFlag},
        {"$GNRMC,171002.972,A,5200.8519,N,00421.7812,E,010.0,000.0,120610,,,A*00", 0, ReceiverUpdate::Rmc},
        {"$BDGSA,A,3,14,30,,,,,,,,,,,2.3,1.0,2.0*00", 0, ReceiverUpdate::Gsa},
        {"$GPGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*00",
         ReceiverUpdate::Gga | ReceiverUpdate::FixFlag, ReceiverUpdate::Gga | ReceiverUpdate::FixFlag},
        // Not a talker, or the sentence's letters elsewhere than after "$*00" and a talker.
        {"$XXGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*00", 0, 0},
        {"$GNTXT,01,01,02,GNGGA not here*00", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        for (const Talkers talkers : {Talkers::Gp, Talkers::All}) {
            NmeaReceiver receiver;
            receiver.SetTalkers(talkers);
            // Without a position every piece also blanks the satellites.
            EXPECT_EQ(receiver.Take(c.piece) & ~ReceiverUpdate::Cleared, talkers == Talkers::Gp ? c.gp : c.all);
        }
    }
    NmeaReceiver all;
    all.SetTalkers(Talkers::All);
    all.Take("$GNGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*00");
    EXPECT_TRUE(all.State().fixed) << "the fix follows the GGA of any talker";
    // 3150.7192 is 31 degrees and 50.7192 minutes, so the expected value is 31.84532.
    EXPECT_NEAR(*all.State().latitudeDeg, 31 + 50.7192 / 60, 1e-9);
}

TEST(NmeaReceiverTalkers, EachSystemsCycleKeepsItsSatellitesAndTheChannelsShowUsedThenStrongest)
{
    NmeaReceiver receiver = Positioned(Talkers::All);
    // Satellite numbers turn into a system letter and a number within the system: GP 33 becomes
    // S33, GL 65 and 88 become R01 and R24, and GA 103 becomes E03. The GN list then marks GPS 30
    // and GLONASS 88 used.
    Feed(receiver, {
                       "$GPGSV,2,1,05,05,40,083,46,12,73,067,,30,67,271,39,14,44,267,20*00",
                       "$GPGSV,2,2,05,33,10,100,30*00",
                       "$GLGSV,1,1,02,65,20,100,44,88,21,101,31*00",
                       "$GAGSV,1,1,01,103,69,097,33*00",
                       "$GNGSA,A,3,30,88,,,,,,,,,,,2.3,1.0,2.0*00",
                   });
    const ReceiverState& s = receiver.State();
    // G30 (39) and R24 (31) lead because they are used, although G05 has 46. The others follow by
    // SNR: 46, 44, 33, 30, 20, and last G12, which has none.
    EXPECT_EQ(Labels(s), (std::vector<std::string>{"G30u", "R24u", "G05", "R01", "E03", "S33", "G14", "G12"}));
    EXPECT_EQ(s.channels[2].snr, "46");
    EXPECT_EQ(s.satsInView, 8);
    EXPECT_EQ(s.channels[0].elevation, "67");
    EXPECT_EQ(s.channels[0].azimuth, "271");

    // A new GLONASS cycle leaves GPS alone; one GPS message alone shows nothing new.
    Feed(receiver, {"$GLGSV,1,1,01,70,10,200,25*00", "$GPGSV,2,1,01,07,10,200,25*00"});
    // s refers to the receiver's own state, so it shows the later pieces too. R06 (70 - 64)
    // replaces both R01 and R24, and its 25 sorts between S33 with 30 and G14 with 20. G07 is
    // absent because its message is the first of two.
    EXPECT_EQ(Labels(s), (std::vector<std::string>{"G30u", "G05", "E03", "S33", "R06", "G14", "G12"}));
}

TEST(NmeaReceiverTalkers, ASatelliteOnTwoSignalsCountsOnceWithItsStrongerSignal)
{
    NmeaReceiver receiver = Positioned(Talkers::All);
    // One cycle with the signal id on its last message only, then a cycle of
    // another signal that names it on every message.
    Feed(receiver, {
                       "$GPGSV,2,1,06,02,25,260,39,04,15,092,27,05,,,14,06,12,215,45*00",
                       "$GPGSV,2,2,06,06,,,40,09,,,27,8*00",
                       "$GPGSV,1,1,02,02,25,260,41,09,53,089,30,5*00",
                   });
    const ReceiverState& s = receiver.State();
    // The first cycle lists 06 twice, at 45 and 40, and 45 stands. The second signal lifts 02 from
    // 39 to 41 and 09 from 27 to 30, which gives the order 45, 41, 30, 27, 14.
    EXPECT_EQ(Labels(s), (std::vector<std::string>{"G06", "G02", "G09", "G04", "G05"}));
    EXPECT_EQ(s.channels[1].snr, "41");
    // The cycles announce 6 and 2 satellites, but only the distinct ones count: 02, 04, 05, 06 and
    // 09.
    EXPECT_EQ(s.satsInView, 5);
}

TEST(NmeaReceiverTalkers, GsaListsMarkUsedBySystem)
{
    struct Case {
        const char* what;
        std::vector<const char*> gsa;
        std::vector<std::string> used;
    };
    // Without a system field the number's range tells the system, so 70 means R06. With the field
    // at the end, 06 in the list of system 2 means R06 as well.
    const Case cases[] = {
        {"a GN list numbers GLONASS from 65", {"$GNGSA,A,3,05,70,,,,,,,,,,,2.3,1.0,2.0*00"}, {"G05u", "R06u"}},
        {"NMEA 4.10 names the system",
         {"$GNGSA,A,3,05,,,,,,,,,,,,2.3,1.0,2.0,1*00", "$GNGSA,A,3,06,,,,,,,,,,,,2.3,1.0,2.0,2*00"},
         {"G05u", "R06u"}},
        {"a later list of a system replaces that system's only",
         {"$GNGSA,A,3,05,70,,,,,,,,,,,2.3,1.0,2.0*00", "$GLGSA,A,3,,,,,,,,,,,,,2.3,1.0,2.0*00"},
         {"G05u"}},
        {"a GN list without fix or numbers leaves none used",
         {"$GNGSA,A,3,05,70,,,,,,,,,,,2.3,1.0,2.0*00", "$GNGSA,A,1,,,,,,,,,,,,,,,*00"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NmeaReceiver receiver = Positioned(Talkers::All);
        // Each message is a whole cycle, so both satellites are shown before a list arrives. SNR
        // 46 against 44 keeps G05 ahead of R06 when both are used.
        Feed(receiver, {"$GPGSV,1,1,01,05,40,083,46*00", "$GLGSV,1,1,01,70,20,100,44*00"});
        for (const char* gsa : c.gsa)
            receiver.Take(gsa);
        std::vector<std::string> used;
        for (const std::string& label : Labels(receiver.State())) {
            if (label.back() == 'u')
                used.push_back(label);
        }
        EXPECT_EQ(used, c.used);
    }
}

TEST(NmeaReceiverTalkers, CountsBySystemAndBlanksWithTheRestWhileThereIsNoPosition)
{
    NmeaReceiver receiver = Positioned(Talkers::All);
    Feed(receiver, {
                       "$GPGSV,1,1,03,05,40,083,46,12,73,067,,30,67,271,40*00",
                       "$GLGSV,1,1,01,70,20,100,*00",
                       "$GNGSA,A,3,05,30,70,,,,,,,,,,2.3,1.0,2.0*00",
                   });
    // GPS has three in view and two used; 43.0 is (46 + 40) / 2, with satellite 12, unused and
    // without SNR, left out. The GLONASS satellite is used but has no SNR, so its system gets no
    // value rather than 0.
    const std::vector<ConstellationCounts> expected = {{'G', 3, 2, 43.0}, {'R', 1, 1, std::nullopt}};
    EXPECT_EQ(receiver.State().constellations, expected);

    // Quality 0 with empty coordinates takes the position away, which blanks the sky, the counts
    // by system and the number in view together.
    receiver.Take("$GNGGA,,,,,,0,00,,,M,,M,,*00");
    receiver.Take("");
    EXPECT_TRUE(receiver.State().sky.empty());
    EXPECT_TRUE(receiver.State().constellations.empty());
    EXPECT_EQ(receiver.State().satsInView, 0);
}

} // namespace
