// Time, position, altitude, speed and the fix state (GGA, RMC, PGLOR,FIX),
// and the used-in-fix marks of GSA.
#include "tests/mainwnd/NmeaViewFixture.h"
#include "support/CVantrelDlgTestPeer.h"
#include "support/ModelIndex.h"

using vantrel::ModelIndex;
using vantrel::SatChannel;
using vantrel::SatTable;
using vantrel::WriteFileBytes;

namespace {

const int kRx10 = ModelIndex("RX10");
const int kRx30 = ModelIndex("RX30");
const int kOther = ModelIndex("Other");

class NmeaPosition : public NmeaViewFixture {};

TEST_F(NmeaPosition, GgaFillsTheBoxesAndDecidesTheFix)
{
    struct Case {
        const char* name;
        int model;
        std::string sentence;
        const char* utc;
        const char* bj;
        const char* latitude;
        const char* longitude;
        const char* altitude;
        const char* fixState;
        COLORREF fixBack;
        bool fixed;
        bool noPosition;
        int quality;
    } cases[] = {
        {"GPS fix", kRx10, kGgaFixed, "06:25:12", "14:25:12", "N  3150.7192", "E  11711.9278", "54.1M", "FIXED",
         kFixGreen, true, false, 1},
        {"DGPS fix, model Other", kOther, "$GPGGA,235959,3150.7192,S,11711.9278,W,2,08,1.0,-5.0,M,0.0,M,,*5C\r\n",
         "23:59:59", "31:59:59", "S  3150.7192", "W  11711.9278", "-5.0M", "FIXED", kFixGreen, true, false, 2},
        {"RX30 shows the fix but leaves the flag to its chip", kRx30, kGgaFixed, "06:25:12", "14:25:12",
         "N  3150.7192", "E  11711.9278", "54.1M", "FIXED", kFixGreen, false, false, 1},
        {"empty GGA", kRx10, kGgaEmpty, "::", "8::", "  ", "  ", "M", "NO FIX", kPanelGrey, false, true, 0},
        {"estimated position", kRx10, "$GPGGA,062512.00,3150.7192,N,11711.9278,E,6,08,1.0,54.1,M,,,,*00\r\n",
         "06:25:12", "14:25:12", "N  3150.7192", "E  11711.9278", "54.1M", "NO FIX", kPanelGrey, false, false, 6},
        {"time alone is a position", kRx10, "$GPGGA,000001.00,,,,,0,00,,,,,,,*00\r\n", "00:00:01", "8:00:01", "  ",
         "  ", "", "NO FIX", kPanelGrey, false, false, 0},
        {"a short time gives short parts", kRx10, "$GPGGA,0625,,,,,0,*00\r\n", "06:25:", "14:25:", "  ", "  ", "",
         "NO FIX", kPanelGrey, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        SetModel(c.model);
        Feed(c.sentence);
        EXPECT_EQ(Text(IDC_UTCTIME), c.utc);
        EXPECT_EQ(Text(IDC_BJTIME), c.bj);
        EXPECT_EQ(Text(IDC_LATITUDE), c.latitude);
        EXPECT_EQ(Text(IDC_LONGITUDE), c.longitude);
        EXPECT_EQ(Text(IDC_ALTITUDE), c.altitude);
        EXPECT_EQ(Text(IDC_FIXSTATE), c.fixState);
        EXPECT_EQ(Back(IDC_FIXSTATE), c.fixBack);
        EXPECT_EQ(dlg->Station().Fixed(), c.fixed);
        EXPECT_EQ(dlg->Station().NoPosition(), c.noPosition);
        EXPECT_EQ(dlg->Station().FixQuality(), c.quality);
    }
}

TEST_F(NmeaPosition, EveryQualityButOneAndTwoIsNoFixForEveryModel)
{
    for (const char* quality : {"", "0", "1", "2", "3", "4", "5", "6", "x"}) {
        for (const int model : {kRx10, kRx30}) {
            SCOPED_TRACE(std::string("quality '") + quality + "' model " + std::to_string(model));
            Start();
            SetModel(model);
            CVantrelDlgTestPeer(*dlg).Fixed() = true;
            Feed(std::string("$GPGGA,062512.00,3150.7192,N,11711.9278,E,") + quality + ",08,1.0,54.1,M,,,,*00\r\n");
            const bool fix = std::string(quality) == "1" || std::string(quality) == "2";
            EXPECT_EQ(Text(IDC_FIXSTATE), fix ? "FIXED" : "NO FIX");
            EXPECT_EQ(dlg->Station().Fixed(), fix);
        }
    }
}

TEST_F(NmeaPosition, Rx30FixesOnlyWhenItsChipReportsIt)
{
    SetModel(kRx30);
    Feed(kGgaFixed);
    EXPECT_FALSE(dlg->Station().Fixed());
    Feed("$PGLOR,FIX,12.5*3A\r\n");
    EXPECT_TRUE(dlg->Station().Fixed());
    EXPECT_FLOAT_EQ(dlg->Station().ChipTtff(), 12.5f);
    Feed(kGgaFixed);
    EXPECT_TRUE(dlg->Station().Fixed()) << "a GGA with a fix keeps the chip's fix";
    Feed(kGgaEmpty);
    EXPECT_FALSE(dlg->Station().Fixed());
}

TEST_F(NmeaPosition, RmcShowsTheSpeedInKilometresPerHour)
{
    struct Case {
        const char* speed;
        const char* shown;
    } cases[] = {{"000.9", "1.6668Km"}, {"10", "18.5200Km"}, {"", "0.0000Km"}, {"abc", "0.0000Km"}, {"-1", "-1.8520Km"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Feed(std::string("$GPRMC,171003.972,A,5200.8519,N,00421.7812,E,") + c.speed + ",022.1,120610,,,A*64\r\n");
        EXPECT_EQ(Text(IDC_SPEED), c.shown);
        EXPECT_EQ(Text(IDC_UTCTIME), "") << "RMC shows nothing else";
    }
}

// Channels 0-3 show satellites 14, 30, 12 and 9 (message 1 of 1).
const std::string kGsvFour = "$GPGSV,1,1,04,14,44,267,33,30,67,271,39,12,73,067,,09,28,136,26*70\r\n";

TEST_F(NmeaPosition, GsaMarksTheChannelsThatShowTheListedSatellites)
{
    Feed(kGgaFixed + kGsvFour);
    // 9 and 14 are listed, out of channel order; 12 is not; 31 is shown nowhere.
    Feed("$GPGSA,A,3,09,31,14,,,,,,,,,,2.3,1.0,2.0*35\r\n");
    const SatTable table = dlg->SatelliteTable();
    const bool used[kChannelCount] = {true, false, false, true};
    for (int i = 0; i < kChannelCount; ++i) {
        SCOPED_TRACE(i);
        const COLORREF colour = used[i] ? kFixGreen : kBlue;
        EXPECT_EQ(table[i].used, used[i] ? "1" : "");
        EXPECT_EQ(TextColour(IDC_SV_FIRST + i), colour);
        EXPECT_EQ(Back(IDC_SV_FIRST + i), kPanelGrey);
        EXPECT_EQ(TextColour(IDC_CNO_FIRST + i), colour);
        EXPECT_EQ(Back(IDC_CNO_FIRST + i), kPanelGrey);
        EXPECT_EQ(BarColour(IDC_SIGNAL_FIRST + i), colour);
    }
}

TEST_F(NmeaPosition, GsvFillsTakeTheirUsedMarkFromTheLastGsa)
{
    Feed(kGgaFixed + "$GPGSA,A,3,12,30,,,,,,,,,,,2.3,1.0,2.0*35\r\n");
    Feed(kGsvFour);
    SatTable table = dlg->SatelliteTable();
    EXPECT_EQ(table[0].used, "");
    EXPECT_EQ(table[1].used, "1");
    EXPECT_EQ(table[2].used, "1");
    EXPECT_EQ(table[3].used, "");
    // The satellites move between channels: the marks move with them.
    Feed("$GPGSV,1,1,04,30,67,271,39,09,28,136,26,14,44,267,33,12,73,067,*70\r\n");
    table = dlg->SatelliteTable();
    EXPECT_EQ(table[0].used, "1");
    EXPECT_EQ(table[1].used, "");
    EXPECT_EQ(table[2].used, "");
    EXPECT_EQ(table[3].used, "1");
}

TEST_F(NmeaPosition, GsaIdsZeroOrEmptyMarkNoChannel)
{
    Feed(kGgaFixed + "$GPGSV,1,1,02,00,44,267,33,,67,271,39*70\r\n");
    Feed("$GPGSA,A,3,0,,00,,,,,,,,,,2.3,1.0,2.0*35\r\n");
    const SatTable table = dlg->SatelliteTable();
    for (int i = 0; i < kChannelCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].used, "");
        EXPECT_EQ(BarColour(IDC_SIGNAL_FIRST + i), kBlue);
    }
}

TEST_F(NmeaPosition, EveryTalkerIsReadOnlyWhenTheSettingsSaySo)
{
    const std::string epoch = "$GNGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*00\r\n"
                              "$GNGSA,A,3,05,70,,,,,,,,,,,2.3,1.0,2.0*00\r\n"
                              "$GPGSV,1,1,02,05,40,083,46,12,73,067,30*00\r\n"
                              "$GLGSV,1,1,01,70,20,100,40*00\r\n";
    Feed(epoch);
    EXPECT_EQ(Text(IDC_UTCTIME), "") << "GP alone by default";
    EXPECT_EQ(Text(IDC_SV_FIRST), "");

    WriteFileBytes("Config.ini", "[Setting]\r\nTalkers=ALL\r\n");
    Start();
    Feed(epoch);
    EXPECT_EQ(Text(IDC_UTCTIME), "06:25:12");
    EXPECT_EQ(Text(IDC_FIXSTATE), "FIXED");
    EXPECT_TRUE(dlg->Station().Fixed());
    EXPECT_EQ(Text(IDC_SV_FIRST), "G05");
    EXPECT_EQ(Text(IDC_SV_FIRST + 1), "R06");
    EXPECT_EQ(Text(IDC_SV_FIRST + 2), "G12");
    // The power of the used satellites of both systems: 46 and 40.
    EXPECT_EQ(Text(IDC_AVGPOWER_TEXT), "Power Normal!  43.0dBHz");
    std::vector<std::string> marks;
    for (const SatChannel& mark : dlg->SkySatellites())
        marks.push_back(mark.label + "/" + mark.prn + (mark.used == "1" ? "u" : ""));
    EXPECT_EQ(marks, (std::vector<std::string>{"G05/5u", "G12/12", "R06/6u"}));
}

} // namespace
