// Which GGA qualities count as a fix, and the receiver's fix flag under them.
#include "nmea/FixQualities.h"
#include "nmea/NmeaReceiver.h"

#include <gtest/gtest.h>

namespace {

using vantrel::FixQualities;
using vantrel::NmeaReceiver;

TEST(FixQualities, ParseTakesDigitsApartByCommasOnly)
{
    const struct {
        const char* text;
        std::optional<std::string> read;
    } cases[] = {
        {"1,2", "1,2"}, {"5, 4,1", "1,4,5"}, {"0", "0"}, {"8", "8"}, {"1,1", "1"},
        {"", std::nullopt}, {"9", std::nullopt}, {"1,", std::nullopt}, {",1", std::nullopt},
        {"12", std::nullopt}, {"1;2", std::nullopt}, {"-1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = FixQualities::Parse(c.text);
        EXPECT_EQ(read ? std::optional<std::string>(read->Text()) : std::nullopt, c.read) << c.text;
    }
    EXPECT_EQ(FixQualities::Standard().Text(), "1,2");
    EXPECT_EQ(FixQualities::UpToRtk().Text(), "1,2,3,4,5");
    EXPECT_EQ(FixQualities::OfBits(FixQualities::UpToRtk().Bits()), FixQualities::UpToRtk());
}

TEST(FixQualities, AnRtkFixCountsOnlyWhereItsQualityDoes)
{
    const std::string rtk = "\n$GPGGA,062512.00,3150.7192,N,11711.9278,E,4,08,1.0,54.1,M,0.0,M,,*6B";
    const std::string deadReckoning = "\n$GPGGA,062512.00,3150.7192,N,11711.9278,E,6,08,1.0,54.1,M,0.0,M,,*69";
    for (const auto& [qualities, rtkFixed] :
         {std::pair{FixQualities::Standard(), false}, std::pair{FixQualities::UpToRtk(), true}}) {
        NmeaReceiver receiver;
        receiver.SetFixQualities(qualities);
        receiver.Take(rtk);
        EXPECT_EQ(receiver.State().fixed, rtkFixed) << qualities.Text();
        receiver.Take(deadReckoning);
        EXPECT_FALSE(receiver.State().fixed) << qualities.Text();
    }
}

} // namespace
