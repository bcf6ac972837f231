// What a module of another make adds to Config.ini: its restart protocol,
// the operator's restart texts and the fix qualities, each stored after the
// other keys and only once given.
#include "settings/StationConfig.h"
#include "tests/settings/CINITest.h"

namespace {

using vantrel::FixQualities;
using vantrel::ReadFileBytes;
using vantrel::StationConfig;
using vantrel::WriteFileBytes;

class StationConfigTest : public CINITest {};

TEST_F(StationConfigTest, AnotherMakesKeysAreStoredAfterTheOthersOnlyOnceGiven)
{
    // Write stores these even when they are empty, and they come last until a key of another make
    // follows them.
    const std::string portNames = "GpsComName=\r\nMainComName=\r\nPairComName=\r\n";
    const struct {
        const char* what;
        std::string file;
        std::function<void(StationConfig&)> change;
        // The keys of another make in the saved file, in order: after the
        // port names when new, in their place when the file had them.
        std::string keys;
    } cases[] = {
        {"nothing given", "[Setting]\r\n", [](StationConfig&) {}, ""},
        {"SiRF chosen on a file without the key", "[Setting]\r\n",
         [](StationConfig& c) { StationConfig::ChooseRestart(c, "sirf"); }, ""},
        {"PMTK chosen", "[Setting]\r\n", [](StationConfig& c) { StationConfig::ChooseRestart(c, "pmtk"); },
         portNames + "Restart=pmtk\r\n"},
        {"a stored key follows the choice back to SiRF", "[Setting]\r\nRestart=pmtk\r\n",
         [](StationConfig& c) { StationConfig::ChooseRestart(c, "sirf"); }, "[Setting]\r\nRestart=sirf\r\nFixTimeout"},
        {"Custom with its texts, after the talkers", "[Setting]\r\nTalkers=ALL\r\n",
         [](StationConfig& c) {
             StationConfig::ChooseRestart(c, "custom");
             // The texts stand in the order warm, cold, hot.
             c.restartTexts = {"$PMTK102", "hex:B5 62", ""};
         },
         portNames + "Restart=custom\r\nRestartWarm=$PMTK102\r\nRestartCold=hex:B5 62\r\n"},
        {"a text over two lines is not kept", "[Setting]\r\n",
         [](StationConfig& c) { c.restartTexts = {"$A\r\n$B", "", ""}; }, ""},
        {"fix qualities", "[Setting]\r\n", [](StationConfig& c) { c.fixQualities = "1,2,4"; },
         portNames + "FixQualities=1,2,4\r\n"},
        {"a results server", "[Setting]\r\n",
         [](StationConfig& c) { c.resultsServer = "service=line3"; }, portNames + "ResultsServer=service=line3\r\n"},
    };
    for (const auto& c : cases) {
        WriteFileBytes("Config.ini", c.file);
        StationConfig config = StationConfig::Read(ConfigIni());
        c.change(config);
        // A failed write ends the whole test here, since the saved file could not be judged.
        ASSERT_TRUE(config.Write(ConfigIni())) << c.what;
        const std::string saved = ReadFileBytes("Config.ini");
        if (c.keys.empty()) {
            // Port names at the very end mean that nothing was stored after them; the search for
            // Restart also covers RestartWarm and the other texts.
            EXPECT_TRUE(saved.ends_with(portNames)) << c.what << "\n" << saved;
            EXPECT_EQ(saved.find("Restart"), std::string::npos) << c.what;
        } else {
            EXPECT_NE(saved.find(c.keys), std::string::npos) << c.what << "\n" << saved;
            EXPECT_TRUE(saved.ends_with("\r\n")) << c.what;
        }
        // Both searches give npos when the key is absent and the same place when it stands once,
        // so they differ just when it was stored more than once.
        EXPECT_EQ(saved.find("Talkers"), saved.rfind("Talkers")) << c.what;
    }
}

TEST_F(StationConfigTest, StoredValuesReadBackAndChooseTheProtocolAndQualities)
{
    WriteFileBytes("Config.ini", "[Setting]\r\nModel=4\r\nRestart=ubx\r\nRestartHot=$X\r\nFixQualities=1,4\r\n");
    StationConfig config = StationConfig::Read(ConfigIni());
    EXPECT_EQ(config.Protocol().key, std::string("ubx"));
    EXPECT_EQ(config.restartTexts[2], "$X");
    EXPECT_EQ(config.Qualities(), *FixQualities::Parse("1,4"));

    // Without the keys: SiRF, and the model's own qualities.
    config = StationConfig{};
    // With no qualities stored the model decides: 4 goes up to RTK, 1 has the standard ones.
    config.model = 4;
    EXPECT_EQ(config.Protocol().key, std::string("sirf"));
    EXPECT_EQ(config.Qualities(), FixQualities::UpToRtk());
    config.model = 1;
    EXPECT_EQ(config.Qualities(), FixQualities::Standard());
    // A value the table or the parser does not know falls back the same way.
    config.restart = "nmea9";
    // One unknown number is enough to refuse the list: the valid 1 in it is not kept, and model 1,
    // still set from above, supplies the standard qualities.
    config.fixQualities = "1,9";
    EXPECT_EQ(config.Protocol().key, std::string("sirf"));
    EXPECT_EQ(config.Qualities(), FixQualities::Standard());
}

TEST_F(StationConfigTest, ATimeLimitOutsideOneSecondToADayGivesTheDefault)
{
    // The limits are 1 and 86400 seconds, 24 * 60 * 60, both still accepted; 86401 is the first
    // refused above them.
    const struct {
        const char* stored;
        int limit;
        // Holds the number that was turned away and is empty when the stored one was taken. A
        // stored 0 is therefore a refusal holding 0, not an empty one.
        std::optional<int> refused;
    } cases[] = {
        {"0", 45, 0}, {"-5", 45, -5}, {"86401", 45, 86401}, {"1", 1, std::nullopt}, {"86400", 86400, std::nullopt},
    };
    for (const auto& c : cases) {
        WriteFileBytes("Config.ini", std::string("[Setting]\r\nFixTimeout=") + c.stored + "\r\n");
        const StationConfig config = StationConfig::Read(ConfigIni());
        EXPECT_EQ(config.fixTimeout, c.limit) << c.stored;
        EXPECT_EQ(config.refusedFixTimeout, c.refused) << c.stored;
    }
}

} // namespace
