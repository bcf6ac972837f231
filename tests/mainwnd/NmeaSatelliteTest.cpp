// The satellite columns: GSV storage and display, the sky view's repaint
// rule, the display reset while there is no position, and the power verdict.
#include "tests/mainwnd/NmeaViewFixture.h"

#include <vector>

using vantrel::SatTable;

namespace {

// One GSV cycle showing satellites 1..n at 45° elevation, 180° azimuth,
// with the given C/N0 texts.
std::string GsvCycle(const std::vector<std::string>& snrs)
{
    const std::size_t count = snrs.size();
    const std::size_t total = count == 0 ? 1 : (count + 3) / 4;
    std::string cycle;
    for (std::size_t message = 1; message <= total; ++message) {
        cycle.append("$GPGSV,").append(std::to_string(total)).append(",").append(std::to_string(message));
        cycle.append(",").append(std::to_string(count));
        for (std::size_t s = 4 * (message - 1); s < std::min(count, 4 * message); ++s)
            cycle.append(",").append(std::to_string(s + 1)).append(",45,180,").append(snrs[s]);
        cycle.append("*00\r\n");
    }
    return cycle;
}

std::string Gsv(int total, int number)
{
    std::string sentence = "$GPGSV,";
    sentence.append(std::to_string(total)).append(",").append(std::to_string(number)).append(",12,");
    return sentence.append(std::to_string(number)).append(",10,100,30*00\r\n");
}

class NmeaSatellites : public NmeaViewFixture {
protected:
    void SetUp() override
    {
        Start();
        Feed(kGgaFixed);
    }
};

TEST_F(NmeaSatellites, GsvFillsItsFourChannelsAndEmptiesWhatItDoesNotCarry)
{
    Feed(GsvCycle(std::vector<std::string>(12, "30")));
    Feed("$GPGSV,3,3,10,01,40,083,46,02,17,308,41*78\r\n");
    const SatTable table = dlg->SatelliteTable();
    EXPECT_EQ(table[8].prn, "01");
    EXPECT_EQ(table[8].elevation, "40");
    EXPECT_EQ(table[8].azimuth, "083");
    EXPECT_EQ(table[8].snr, "46");
    EXPECT_EQ(table[9].prn, "02");
    EXPECT_EQ(table[9].snr, "41");
    for (const int empty : {10, 11}) {
        SCOPED_TRACE(empty);
        EXPECT_EQ(table[empty].prn + table[empty].elevation + table[empty].azimuth + table[empty].snr, "");
    }
    EXPECT_EQ(table[7].prn, "8") << "other messages' channels keep their texts";
    const struct {
        int channel;
        const char* sv;
        const char* cno;
        int bar;
        COLORREF label;
    } shown[] = {{7, "8", "30", 30, kPanelGrey},
                 {8, "01", "46", 46, kPanelGrey},
                 {9, "02", "41", 41, kBlue},
                 {10, "", "", 0, kPanelGrey},
                 {11, "", "", 0, kPanelGrey}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.channel);
        EXPECT_EQ(Text(IDC_SV_FIRST + s.channel), s.sv);
        EXPECT_EQ(Text(IDC_CNO_FIRST + s.channel), s.cno);
        EXPECT_EQ(Pos(IDC_SIGNAL_FIRST + s.channel), s.bar);
        EXPECT_EQ(Back(IDC_CH_FIRST + s.channel), s.label);
    }
}

TEST_F(NmeaSatellites, TheLabelOfTheLastChannelInViewIsBlue)
{
    struct Case {
        const char* inView;
        int blue;
    } cases[] = {{"9", 8}, {"1", 0}, {"12", 11}, {"0", -1}, {"13", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inView);
        Feed(std::string("$GPGSV,1,1,") + c.inView + ",01,40,083,46*00\r\n");
        for (int i = 0; i < kChannelCount; ++i)
            EXPECT_EQ(Back(IDC_CH_FIRST + i), i == c.blue ? kBlue : kPanelGrey) << "channel " << i;
    }
}

TEST_F(NmeaSatellites, BarsShowTheCarrierToNoiseCappedAtSixty)
{
    Feed(GsvCycle({"75", "abc", "-5", "33.9"}));
    EXPECT_EQ(Pos(IDC_SIGNAL_FIRST + 0), 60);
    EXPECT_EQ(Pos(IDC_SIGNAL_FIRST + 1), 0);
    EXPECT_EQ(Pos(IDC_SIGNAL_FIRST + 2), 0);
    EXPECT_EQ(Pos(IDC_SIGNAL_FIRST + 3), 33);
}

TEST_F(NmeaSatellites, SkyViewRepaintsOncePerCompleteCycle)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> messages; // (total, number)
        int repaints;
    } cases[] = {
        {"three messages repaint on the third", {{3, 1}, {3, 2}, {3, 3}}, 1},
        {"a lost second message: no repaint", {{3, 1}, {3, 3}}, 0},
        {"flags left by an incomplete cycle complete the next one early",
         {{3, 1}, {3, 3}, {3, 1}, {3, 2}, {3, 3}},
         1},
        {"two messages", {{2, 1}, {2, 2}}, 1},
        {"one message, twice", {{1, 1}, {1, 1}}, 2},
        {"four messages repaint on the fourth", {{4, 1}, {4, 2}, {4, 3}, {4, 4}}, 1},
        {"five messages repaint on the fifth only", {{5, 1}, {5, 2}, {5, 3}, {5, 4}}, 0},
        {"five messages", {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}}, 1},
        {"a lost fourth message: no repaint", {{4, 1}, {4, 2}, {4, 3}}, 0},
        {"the last message without the first three: no repaint", {{4, 1}, {4, 3}, {4, 4}}, 0},
        {"four messages, twice", {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 1}, {4, 2}, {4, 3}, {4, 4}}, 2},
        {"a total of 0 never repaints", {{0, 1}}, 0},
        {"message numbers beyond 3 set no flag", {{1, 4}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Feed(kGgaFixed);
        host.ResetCounts();
        for (const auto& [total, number] : c.messages)
            Feed(Gsv(total, number));
        EXPECT_EQ(host.Changes(IDC_SKYVIEW), c.repaints);
    }
}

TEST_F(NmeaSatellites, AFourthMessageFillsNoChannelAndShorterCyclesLeaveOldChannels)
{
    Feed(Gsv(4, 1) + Gsv(4, 2) + Gsv(4, 3) + "$GPGSV,4,4,13,13,10,100,30*00\r\n");
    SatTable table = dlg->SatelliteTable();
    EXPECT_EQ(table[0].prn, "1");
    EXPECT_EQ(table[4].prn, "2");
    EXPECT_EQ(table[8].prn, "3");
    EXPECT_EQ(table[11].prn, "") << "message 3 carried one satellite";

    Feed("$GPGSV,2,1,08,21,10,100,30*00\r\n$GPGSV,2,2,08,22,10,100,30*00\r\n");
    table = dlg->SatelliteTable();
    EXPECT_EQ(table[0].prn, "21");
    EXPECT_EQ(table[4].prn, "22");
    EXPECT_EQ(table[8].prn, "3");
    EXPECT_EQ(Text(IDC_SV_FIRST + 8), "3");
}

TEST_F(NmeaSatellites, WithAPositionOtherPiecesLeaveTheColumnsAlone)
{
    Feed(GsvCycle({"40", "41"}));
    Feed(kGgaFixed + "$GPRMC,1,A*00\r\nOK\r\n$GPGSA,A,3,01*00\r\n");
    EXPECT_EQ(dlg->SatelliteTable()[1].prn, "2");
    EXPECT_EQ(Text(IDC_CNO_FIRST + 1), "41");
}

TEST_F(NmeaSatellites, WithoutAPositionEveryOtherPieceBlanksTheDisplay)
{
    Feed(GsvCycle({"40", "41"}) + "$GPGSA,A,3,01,02*00\r\n");
    ASSERT_EQ(BarColour(IDC_SIGNAL_FIRST), kFixGreen);
    host.ResetCounts();
    // The GGA without a position is itself such a piece.
    Feed(kGgaEmpty);
    const SatTable table = dlg->SatelliteTable();
    for (int i = 0; i < kChannelCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].prn + table[i].elevation + table[i].azimuth + table[i].snr + table[i].used, "");
        EXPECT_EQ(Text(IDC_SV_FIRST + i), "");
        EXPECT_EQ(TextColour(IDC_SV_FIRST + i), kBlack);
        EXPECT_EQ(Back(IDC_SV_FIRST + i), kPanelGrey);
        EXPECT_EQ(Text(IDC_CNO_FIRST + i), "");
        EXPECT_EQ(TextColour(IDC_CNO_FIRST + i), kBlack);
        EXPECT_EQ(Back(IDC_CH_FIRST + i), kPanelGrey);
        EXPECT_EQ(Pos(IDC_SIGNAL_FIRST + i), 0);
    }
    EXPECT_EQ(BarColour(IDC_SIGNAL_FIRST), kFixGreen) << "bar colours stay";
    EXPECT_EQ(Pos(IDC_AVGPOWER_BAR), 0);
    EXPECT_EQ(Text(IDC_FIXSTATE), "NO FIX");
    EXPECT_EQ(Back(IDC_FIXSTATE), kPanelGrey);
    EXPECT_FALSE(dlg->Station().Fixed());
    // Five repaint requests per channel, twice: the GGA piece and the empty
    // piece that ends the read.
    EXPECT_EQ(host.Changes(IDC_SKYVIEW), 2 * 60);

    // Satellites show only between a GSV piece and the next other piece, at
    // the latest the empty piece that ends the read.
    Feed(GsvCycle({"40"}));
    EXPECT_EQ(Text(IDC_SV_FIRST), "");
}

TEST_F(NmeaSatellites, ResetKeepsTheFixLabelTextAndFlagsOfTheGsvCycle)
{
    Feed(Gsv(3, 1) + Gsv(3, 2));
    Feed("$PGLOR,FIX,1.0*00\r\n");
    ASSERT_TRUE(dlg->Station().Fixed());
    dlg->Station().ResetSatelliteDisplay();
    EXPECT_EQ(Text(IDC_FIXSTATE), "FIXED");
    EXPECT_EQ(Back(IDC_FIXSTATE), kPanelGrey);
    EXPECT_FALSE(dlg->Station().Fixed());
    host.ResetCounts();
    Feed(Gsv(3, 3));
    EXPECT_EQ(host.Changes(IDC_SKYVIEW), 1) << "messages 1 and 2 still count for the cycle";
}

TEST_F(NmeaSatellites, PowerVerdictAveragesTheShownPositiveValues)
{
    struct Case {
        const char* name;
        std::vector<std::string> snrs;
        const char* verdict;
        int bar;
        int green;
    } cases[] = {
        {"zero and empty are left out", {"46", "41", "0", "39", "", ""}, "Power Normal!  42.0dBHz", 42, 213},
        {"fraction truncated", {"40", "41"}, "Power Normal!  40.5dBHz", 40, 214},
        {"just below 18", {"17.9"}, "Power very Low!  17.9dBHz", 17, 237},
        {"18 is low", {"18"}, "Power Low!  18.0dBHz", 18, 237},
        {"34 is normal", {"34"}, "Power Normal!  34.0dBHz", 34, 221},
        {"just below 44", {"43.9"}, "Power Normal!  43.9dBHz", 43, 211},
        {"44 is high", {"44"}, "Power High!  44.0dBHz", 44, 211},
        {"negative values are left out", {"-10", "30"}, "Power Low!  30.0dBHz", 30, 225},
        {"the shade wraps past 255", {"300"}, "Power High!  300.0dBHz", 60, 211},
        {"an infinite reading fills the bar", {"1e999"}, "Power High!  infdBHz", 60, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Feed(kGgaFixed + GsvCycle(c.snrs));
        EXPECT_EQ(Text(IDC_AVGPOWER_TEXT), c.verdict);
        EXPECT_EQ(Pos(IDC_AVGPOWER_BAR), c.bar);
        EXPECT_EQ(BarColour(IDC_AVGPOWER_BAR), RGB(0, c.green, 0));
    }
}

TEST_F(NmeaSatellites, NoSignalLeavesTheAverageBarAsItWas)
{
    Feed(GsvCycle({"40"}));
    Feed(GsvCycle({"", "0", "-3", "x"}));
    EXPECT_EQ(Text(IDC_AVGPOWER_TEXT), "No signal");
    EXPECT_EQ(Pos(IDC_AVGPOWER_BAR), 40);
    EXPECT_EQ(BarColour(IDC_AVGPOWER_BAR), RGB(0, 215, 0));
}

} // namespace
