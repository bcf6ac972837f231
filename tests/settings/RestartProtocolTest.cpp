// The restart table's bytes against the makers' documented messages. The
// expected checksums here were worked out apart from the code (by hand and
// a separate script), so a wrong one in either place shows.
#include "settings/RestartProtocol.h"

#include <gtest/gtest.h>

namespace {

using vantrel::CustomRestart;
using vantrel::RestartProtocol;
using vantrel::StartType;

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

const RestartProtocol& Row(const char* key)
{
    const RestartProtocol* row = RestartProtocol::Keyed(key);
    EXPECT_NE(row, nullptr) << key;
    return *row;
}

TEST(RestartProtocol, EachRowSendsTheMakersBytesForEachStartType)
{
    const std::string sirf = "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,";
    const struct {
        const char* key;
        StartType type;
        std::optional<std::string> bytes;
    } cases[] = {
        {"sirf", StartType::Warm, sirf + "2*2e\r\n"},
        {"sirf", StartType::Cold, sirf + "4*28\r\n"},
        {"sirf", StartType::Hot, std::nullopt},
        {"pmtk", StartType::Hot, "$PMTK101*32\r\n"},
        {"pmtk", StartType::Warm, "$PMTK102*31\r\n"},
        {"pmtk", StartType::Cold, "$PMTK103*30\r\n"},
        {"pair", StartType::Hot, "$PAIR004*3E\r\n"},
        {"pair", StartType::Warm, "$PAIR005*3F\r\n"},
        {"pair", StartType::Cold, "$PAIR006*3C\r\n"},
        {"ubx", StartType::Hot, Bytes({0xB5, 0x62, 0x06, 0x04, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x10, 0x68})},
        {"ubx", StartType::Warm, Bytes({0xB5, 0x62, 0x06, 0x04, 0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 0x11, 0x6C})},
        {"ubx", StartType::Cold, Bytes({0xB5, 0x62, 0x06, 0x04, 0x04, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x0E, 0x61})},
        {"teseo", StartType::Hot, "$PSTMHOT*49\r\n"},
        {"teseo", StartType::Warm, "$PSTMWARM*13\r\n"},
        {"teseo", StartType::Cold, "$PSTMCOLD*1E\r\n"},
        {"custom", StartType::Cold, std::nullopt},
    };
    for (const auto& c : cases) {
        const RestartProtocol& row = Row(c.key);
        EXPECT_EQ(row.Command(c.type, {}), c.bytes) << c.key << " " << static_cast<int>(c.type);
        if (c.type == StartType::Hot) {
            EXPECT_EQ(row.OffersHot({}), c.bytes.has_value()) << c.key;
        }
    }
}

TEST(RestartProtocol, IdentityQueriesAreTheMakersPolls)
{
    EXPECT_EQ(Row("pmtk").IdentityQueries(), std::vector<std::string>{"$PMTK605*31\r\n"});
    EXPECT_EQ(Row("pair").IdentityQueries(), std::vector<std::string>{"$PQTMVERNO*58\r\n"});
    EXPECT_EQ(Row("teseo").IdentityQueries(), std::vector<std::string>{"$PSTMGETSWVER*09\r\n"});
    EXPECT_EQ(Row("ubx").IdentityQueries(),
              (std::vector<std::string>{Bytes({0xB5, 0x62, 0x0A, 0x04, 0x00, 0x00, 0x0E, 0x34}),
                                        Bytes({0xB5, 0x62, 0x27, 0x03, 0x00, 0x00, 0x2A, 0xA5})}));
    EXPECT_TRUE(Row("sirf").IdentityQueries().empty());
    EXPECT_TRUE(Row("custom").IdentityQueries().empty());
}

TEST(RestartProtocol, PairsAcknowledgementGivesItsResultOnceWholeAndChecked)
{
    const RestartProtocol& pair = Row("pair");
    const struct {
        const char* received;
        StartType type;
        std::optional<int> result;
    } cases[] = {
        {"$GPGGA,1*00\r\n$PAIR001,006,0*3D\r\n", StartType::Cold, 0},
        {"$PAIR001,006,3*3E\r\n", StartType::Cold, 3},
        {"$PAIR001,006,0*3D", StartType::Hot, std::nullopt},    // the cold start's answer, not the hot one's
        {"$PAIR001,004,0*3F", StartType::Hot, 0},
        {"$PAIR001,006,0*3", StartType::Cold, std::nullopt},    // not whole yet
        {"$PAIR001,006,0*00\r\n", StartType::Cold, std::nullopt}, // damaged
        {"", StartType::Cold, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pair.AckResult(c.received, c.type), c.result) << c.received;
    EXPECT_EQ(Row("pmtk").AckResult("$PAIR001,103,0*3D", StartType::Cold), std::nullopt);
}

TEST(RestartProtocol, AnOperatorsTextIsFramedOnlyWhereItLacksAFrame)
{
    const struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"$PMTK101", "$PMTK101*32\r\n"},
        {"$PMTK101*32", "$PMTK101*32\r\n"},
        {"$PMTK101*32\r\n", "$PMTK101*32\r\n"},
        {"AT+RESET\n", "AT+RESET\r\n"},
        {"hex:B5 62 06 04 04 00 FF FF 02 00 0E 61", Bytes({0xB5, 0x62, 0x06, 0x04, 0x04, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x0E, 0x61})},
        {"hex:a0a2", Bytes({0xA0, 0xA2})},
        {"hex:B5 6", std::nullopt},
        {"hex:ZZ", std::nullopt},
        {"hex:", std::nullopt},
        {"", std::nullopt},
        {"$PMTK101\r\n$PMTK103", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestartProtocol::FrameText(c.text), c.bytes) << c.text;

    const RestartProtocol& custom = Row("custom");
    CustomRestart texts = {"$PMTK102", "$PMTK103", ""};
    EXPECT_EQ(custom.Command(StartType::Cold, texts), "$PMTK103*30\r\n");
    EXPECT_FALSE(custom.OffersHot(texts));
    texts[2] = "$PMTK101";
    EXPECT_TRUE(custom.OffersHot(texts));
}

TEST(RestartProtocol, KeysNameEveryRowOnce)
{
    EXPECT_EQ(RestartProtocol::KeyList(), "sirf, pmtk, pair, ubx, teseo or custom");
    EXPECT_EQ(RestartProtocol::Keyed("PMTK"), nullptr);
    EXPECT_EQ(&RestartProtocol::Sirf(), RestartProtocol::Keyed("sirf"));
}

} // namespace
