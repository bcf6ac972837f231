// The one checksum of the station, the simulated module and the tests, and
// the check of a received sentence against it.
#include "nmea/NmeaChecksum.h"

#include <gtest/gtest.h>

using vantrel::NmeaChecksum;
using vantrel::NmeaChecksumMatches;

namespace {

TEST(NmeaChecksum, IsTheXorOfTheBody)
{
    EXPECT_EQ(NmeaChecksum(""), 0);
    EXPECT_EQ(NmeaChecksum("GPRMC,,V,,,,,,,,,,N"), 0x53);
    EXPECT_EQ(NmeaChecksum("GPGSV,3,1,11,12,73,067,,30,67,271,39,14,44,267,,09,28,136,"), 0x70);
}

TEST(NmeaChecksumMatches, ComparesTheTwoDigitsAfterTheStarInEitherCase)
{
    struct Case {
        const char* name;
        const char* sentence;
        std::optional<bool> matches;
    } cases[] = {
        {"matching", "$GPGGA,1,2*55", true},
        {"lower-case hex", "$GPGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*6e", true},
        {"a sentence of empty fields", "$GPRMC,,V,,,,,,,,,,N*53", true},
        {"line feed in front and CR LF behind", "\n$GPGGA,1,2*55\r\n", true},
        {"wrong digits", "$GPGGA,1,2*54", false},
        {"one digit", "$GPGGA,1,2*5", false},
        {"no hex after the star", "$GPGGA,1,2*G1", false},
        {"no star: nothing to check", "$GPGGA,1,2", std::nullopt},
        {"no dollar: nothing to check", "GPGGA,1,2*55", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NmeaChecksumMatches(c.sentence), c.matches);
    }
}

} // namespace
