#include "settings/CINITest.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using vantrel::ReadFileBytes;
using vantrel::WriteFileBytes;

namespace {

TEST_F(CINITest, StartsWithoutAFile)
{
    const CINI ini;
    EXPECT_EQ(ini.GetPath(), "");
    EXPECT_EQ(ini.GetInt("Setting", "Model", 4), 4);
    EXPECT_FALSE(ini.WriteInt("Setting", "Model", 1));
}

TEST_F(CINITest, SetFileFollowsTheWorkingDirectoryOfTheMoment)
{
    std::filesystem::create_directory(m_dir / "second");
    CINI ini;
    ini.SetFile("Config.ini");
    EXPECT_EQ(ini.GetPath(), (m_dir / "Config.ini").string());

    std::filesystem::current_path(m_dir / "second");
    ini.SetFile("Config.ini");
    EXPECT_EQ(ini.GetPath(), (m_dir / "second" / "Config.ini").string());
    ASSERT_TRUE(ini.WriteInt("Setting", "Model", 3));
    EXPECT_EQ(ReadFileBytes(m_dir / "second/Config.ini"), "[Setting]\r\nModel=3\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Config.ini"));
}

TEST_F(CINITest, EmptyFileNameReadsDefaultsAndFailsToWrite)
{
    CINI ini;
    ini.SetFile("");
    EXPECT_EQ(ini.GetString("CONFIG", "acPortName", "none"), "none");
    EXPECT_FALSE(ini.WriteString("CONFIG", "acPortName", "\"COM3\""));
}

TEST_F(CINITest, MissingFileGivesEveryDefault)
{
    const CINI ini = ConfigIni();
    EXPECT_EQ(ini.GetInt("Setting", "LBaudrate", 115200), 115200);
    EXPECT_TRUE(ini.GetBool("Setting", "CKLog", true));
    EXPECT_FALSE(ini.GetBool("Setting", "CKLog", false));
    EXPECT_DOUBLE_EQ(ini.GetDouble("Setting", "Gain", 1.5), 1.5);
    EXPECT_EQ(ini.GetString("Setting", "JobID", "Periodic"), "Periodic");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Config.ini")) << "reading never creates the file";
}

TEST_F(CINITest, GetBoolIsTrueForPositiveIntegersOnly)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"0", false}, {"7", true}, {"-1", false}, {"1", true}, {"yes", false}, {"", true},
    };
    const CINI ini = ConfigIni();
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(std::string("CKLog=") + stored);
        WriteFileBytes(m_dir / "Config.ini", std::string("[Setting]\r\nCKLog=") + stored + "\r\n");
        EXPECT_EQ(ini.GetBool("Setting", "CKLog", true), expected);
    }
}

TEST_F(CINITest, GetDoubleReadsLikeAtofWithATwoDecimalDefault)
{
    struct Case {
        const char* name;
        const char* stored; // nullptr: key missing
        double defaultValue;
        double expected;
    };
    const std::vector<Case> cases = {
        {"missing key gives the default", nullptr, 1.5, 1.5},
        {"default counts with two decimals", nullptr, 1.239, 1.24},
        {"stored value with more decimals", "3.14159", 0.0, 3.14159},
        {"leading number of a text", " -2.5V", 0.0, -2.5},
        {"plus sign", "+0.75", 0.0, 0.75},
        {"exponent", "1e3", 0.0, 1000.0},
        {"text without a number is 0", "abc", 9.0, 0.0},
        {"two signs are no number", "+-1", 9.0, 0.0},
    };
    const CINI ini = ConfigIni();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(m_dir / "Config.ini", std::string("[Setting]\r\n") + (c.stored ? std::string("Gain=") + c.stored : "") + "\r\n");
        EXPECT_DOUBLE_EQ(ini.GetDouble("Setting", "Gain", c.defaultValue), c.expected);
    }
}

TEST_F(CINITest, GetStringGivesAtMost254Characters)
{
    const std::string jobId = std::string(250, 'a') + "bcdefghij" + std::string(41, 'z');
    WriteFileBytes(m_dir / "Config.ini", "[Setting]\r\nJobID=" + jobId + "\r\n");
    EXPECT_EQ(ConfigIni().GetString("Setting", "JobID", "Periodic"), jobId.substr(0, 254));
}

TEST_F(CINITest, WritesStoreTheirTextForms)
{
    const CINI ini = ConfigIni();
    EXPECT_TRUE(ini.WriteInt("Setting", "Starttype", -1));
    EXPECT_TRUE(ini.WriteBool("Setting", "CKLog", true));
    EXPECT_TRUE(ini.WriteBool("Setting", "Flag", false));
    EXPECT_TRUE(ini.WriteDouble("Setting", "Gain", 2.0));
    EXPECT_TRUE(ini.WriteDouble("Setting", "Loss", -0.125));
    EXPECT_TRUE(ini.WriteString("Setting", "JobID", "Cold_Starts"));
    EXPECT_EQ(ReadFileBytes(m_dir / "Config.ini"),
              "[Setting]\r\nStarttype=-1\r\nCKLog=1\r\nFlag=0\r\nGain=2.00\r\nLoss=-0.12\r\nJobID=Cold_Starts\r\n");
    EXPECT_EQ(ini.GetInt("Setting", "Starttype", 2), -1);
}

// The settings of the station are written key by key into a file that may
// not exist yet; the file must list them in the order written, and a second
// save must rewrite them in place.
TEST_F(CINITest, SavingTwelveKeysKeepsTheirOrder)
{
    const std::vector<std::pair<const char*, int>> first = {
        {"FixTimeout", 45}, {"Starttype", 2}, {"Model", 3},      {"Rftype", 4},      {"DCOM1", 0},    {"DCOM2", 1},
        {"DCOM3", 2},       {"BRLindex", 0},  {"BRRindex", 4},   {"LBaudrate", 4800}, {"RBaudrate", 115200},
        {"CKLog", 1},
    };
    const std::string expected = "[Setting]\r\nFixTimeout=45\r\nStarttype=2\r\nModel=3\r\nRftype=4\r\nDCOM1=0\r\n"
                                 "DCOM2=1\r\nDCOM3=2\r\nBRLindex=0\r\nBRRindex=4\r\nLBaudrate=4800\r\n"
                                 "RBaudrate=115200\r\nCKLog=1\r\n";
    const CINI ini = ConfigIni();
    for (const auto& [key, value] : first) {
        ASSERT_TRUE(ini.WriteInt("Setting", key, value));
    }
    EXPECT_EQ(ReadFileBytes(m_dir / "Config.ini"), expected);

    WriteFileBytes(m_dir / "Config.ini", "[Setting]\r\nTestTimes=5\r\nJobID=Periodic\r\nModel=0\r\n");
    for (const auto& [key, value] : first) {
        ASSERT_TRUE(ini.WriteInt("Setting", key, value));
    }
    EXPECT_EQ(ReadFileBytes(m_dir / "Config.ini"),
              "[Setting]\r\nTestTimes=5\r\nJobID=Periodic\r\nModel=3\r\nFixTimeout=45\r\nStarttype=2\r\nRftype=4\r\n"
              "DCOM1=0\r\nDCOM2=1\r\nDCOM3=2\r\nBRLindex=0\r\nBRRindex=4\r\nLBaudrate=4800\r\nRBaudrate=115200\r\n"
              "CKLog=1\r\n");
    EXPECT_EQ(ini.GetInt("Setting", "TestTimes", 1), 5);
}

// The runner's configuration is an XML file whose attribute lines double as
// a [CONFIG] section; only the four values change, everything else stays.
TEST_F(CINITest, RunnerConfigurationKeepsItsOtherLines)
{
    const std::string before = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<glgps>\n"
                               "<hal\n"
                               "[CONFIG]\n"
                               "acPortName=\"COM1\"\n"
                               "acNmeaPort=\"COM9:115200\"\n"
                               "LogPriMask=\"LOG_INFO\"\n"
                               "FrqPlan=\"FRQ_PLAN_26MHZ_2PPM\"\n"
                               "RfType=\"GL_RF_4751_DANUBE\"\n"
                               "/>\n"
                               "</glgps>\n";
    std::filesystem::create_directory(m_dir / "Bat");
    WriteFileBytes(m_dir / "Bat/gpsconfig50.xml", before);
    CINI ini;
    ini.SetFile("Bat/gpsconfig50.xml");
    EXPECT_TRUE(ini.WriteString("CONFIG", "acPortName", "\"COM3\""));
    EXPECT_TRUE(ini.WriteString("CONFIG", "acNmeaPort", "\"COM21:115200\""));
    EXPECT_TRUE(ini.WriteString("CONFIG", "FrqPlan", "\"FRQ_PLAN_16_8MHZ_2PPM_10MHZ_100PPB\""));
    EXPECT_TRUE(ini.WriteString("CONFIG", "RfType", "\"GL_RF_BARRACUDA_EXT_LNA\""));
    EXPECT_EQ(ReadFileBytes(m_dir / "Bat/gpsconfig50.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<glgps>\n"
                                                "<hal\n"
                                                "[CONFIG]\n"
                                                "acPortName=\"COM3\"\n"
                                                "acNmeaPort=\"COM21:115200\"\n"
                                                "LogPriMask=\"LOG_INFO\"\n"
                                                "FrqPlan=\"FRQ_PLAN_16_8MHZ_2PPM_10MHZ_100PPB\"\n"
                                                "RfType=\"GL_RF_BARRACUDA_EXT_LNA\"\n"
                                                "/>\n"
                                                "</glgps>\n");
    EXPECT_EQ(ini.GetString("CONFIG", "acNmeaPort", ""), "COM21:115200");
}

TEST_F(CINITest, RunnerConfigurationGetsAMissingKeyInsideItsSection)
{
    std::filesystem::create_directory(m_dir / "Bat");
    WriteFileBytes(m_dir / "Bat/gpsconfig51.xml", "<hal\n[CONFIG]\nacPortName=\"COM1\"\n/>\n");
    CINI ini;
    ini.SetFile("Bat/gpsconfig51.xml");
    EXPECT_TRUE(ini.WriteString("CONFIG", "RfType", "\"GL_RF_4751_DANUBE\""));
    EXPECT_EQ(ReadFileBytes(m_dir / "Bat/gpsconfig51.xml"), "<hal\n[CONFIG]\nacPortName=\"COM1\"\nRfType=\"GL_RF_4751_DANUBE\"\n/>\n");
}

} // namespace
