#include "RecordingCanvas.h"
#include "controls/CMapStatic.h"
#include "framework/CDialog.h"
#include "framework/CHeadlessHost.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using vantrel::MainDialogTemplate;
using vantrel::Point;
using vantrel::SatChannel;
using vantrel::SatTable;
using vantrel::SkyMarks;

namespace {

constexpr int kWidth = 290;
constexpr int kHeight = 300;
constexpr COLORREF kGreen = RGB(0, 220, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

const std::string kPicture = RecordingCanvas::BitmapCall(IDB_SKY, 0, 0);

// The two calls of one satellite mark centred at `centre`, label at `label`.
std::vector<std::string> Mark(int number, Point centre, Point label, COLORREF colour)
{
    return {RecordingCanvas::EllipseCall(centre.x - 12, centre.y - 12, centre.x + 12, centre.y + 12, colour, kBlack),
            RecordingCanvas::TextCall(label.x, label.y, std::to_string(number), kWhite)};
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

SatChannel Channel(std::string prn, std::string elevation, std::string azimuth, std::string used)
{
    return SatChannel{std::move(prn), std::move(elevation), std::move(azimuth), "40", std::move(used), {}};
}

std::vector<std::string> PaintTable(const SatTable& table, int width = kWidth, int height = kHeight)
{
    CMapStatic view;
    view.SetChannelSource([table] { return SkyMarks(table.begin(), table.end()); });
    RecordingCanvas canvas;
    view.Paint(canvas, width, height);
    return canvas.calls;
}

bool SameTable(const SatTable& a, const SatTable& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].prn != b[i].prn || a[i].elevation != b[i].elevation || a[i].azimuth != b[i].azimuth ||
            a[i].snr != b[i].snr || a[i].used != b[i].used)
            return false;
    return true;
}

// A main window stand-in: the sky view control bound to the headless host.
class SkyViewDialog : public ::testing::Test {
protected:
    SkyViewDialog()
    {
        dialog.CreateControls();
        view.Attach(&dialog, IDC_SKYVIEW);
    }

    CHeadlessHost host;
    CDialog dialog{host, MainDialogTemplate()};
    CMapStatic view;
};

} // namespace

TEST(CMapStatic, PlacesMarksByElevationAndAzimuthInTheClientSquare)
{
    struct Case {
        const char* name;
        int number;
        int elevation;
        int azimuth;
        int width;
        int height;
        Point centre;
        Point label;
    };
    const Case cases[] = {
        {"satellite 5 overhead is at the centre", 5, 90, 0, kWidth, kHeight, {145, 145}, {141, 138}},
        {"satellite 12 east on the horizon truncates 113 to 112", 12, 0, 90, kWidth, kHeight, {257, 145}, {251, 138}},
        {"north on the horizon", 7, 0, 0, kWidth, kHeight, {145, 32}, {141, 25}},
        {"south on the horizon", 10, 0, 180, kWidth, kHeight, {145, 257}, {139, 250}},
        {"west on the horizon", 3, 0, 270, kWidth, kHeight, {33, 145}, {29, 138}},
        {"half way up to the north-east", 21, 45, 45, kWidth, kHeight, {201, 89}, {195, 82}},
        {"the smaller side sets the square, here the width", 9, 0, 90, 200, 400, {167, 100}, {163, 93}},
        {"the smaller side sets the square, here the height", 9, 0, 90, 400, 200, {167, 100}, {163, 93}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMapStatic::SkyToClient(c.elevation, c.azimuth, c.width, c.height), c.centre);
        RecordingCanvas canvas;
        CMapStatic::DrawSatellite(c.number, c.elevation, c.azimuth, canvas, kGreen, c.width, c.height);
        EXPECT_EQ(canvas.calls, Mark(c.number, c.centre, c.label, kGreen));
    }
}

TEST(CMapStatic, PaintDrawsThePictureThenEachNumberedChannelInItsColour)
{
    struct Case {
        const char* name;
        SatChannel channel;
        std::vector<std::string> marks;
    };
    const Case cases[] = {
        {"used 1 is fix green", Channel("5", "90", "0", "1"), Mark(5, {145, 145}, {141, 138}, kGreen)},
        {"empty used is blue", Channel("5", "90", "0", ""), Mark(5, {145, 145}, {141, 138}, kBlue)},
        {"used 0 is blue", Channel("5", "90", "0", "0"), Mark(5, {145, 145}, {141, 138}, kBlue)},
        {"used 2 is blue", Channel("5", "90", "0", "2"), Mark(5, {145, 145}, {141, 138}, kBlue)},
        {"number with a leading zero reads as one digit", Channel("05", "90", "0", "1"),
         Mark(5, {145, 145}, {141, 138}, kGreen)},
        {"empty elevation and azimuth read as 0", Channel("12", "", "", ""), Mark(12, {145, 32}, {139, 25}, kBlue)},
        {"empty number is not drawn", Channel("", "45", "45", "1"), {}},
        {"number 0 is not drawn", Channel("0", "45", "45", "1"), {}},
        {"non-numeric number is not drawn", Channel("ab", "45", "45", "1"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SatTable table;
        table[4] = c.channel;
        EXPECT_EQ(PaintTable(table), Concat({{kPicture}, c.marks}));
    }
}

TEST(CMapStatic, LaterChannelIsDrawnOverAnEarlierOneAtTheSamePlace)
{
    SatTable table;
    table[2] = Channel("7", "30", "120", "1");
    table[9] = Channel("8", "30", "120", "");
    const Point at = CMapStatic::SkyToClient(30, 120, kWidth, kHeight);
    const Point label{at.x - 4, at.y - 7};
    EXPECT_EQ(PaintTable(table), Concat({{kPicture}, Mark(7, at, label, kGreen), Mark(8, at, label, kBlue)}));
}

TEST(CMapStatic, WithoutASourceThePaintShowsThePictureAlone)
{
    CMapStatic view;
    RecordingCanvas canvas;
    view.Paint(canvas, kWidth, kHeight);
    EXPECT_EQ(canvas.calls, std::vector<std::string>{kPicture});
}

TEST(CMapStatic, RefreshWithoutAControlReturnsOne)
{
    CMapStatic view;
    EXPECT_FALSE(view.IsAttached());
    EXPECT_EQ(view.OnRefresh(), 1);
}

TEST_F(SkyViewDialog, AttachedViewPaintsItsControl)
{
    SatTable table;
    table[0] = Channel("5", "90", "0", "1");
    view.SetChannelSource([table] { return SkyMarks(table.begin(), table.end()); });
    EXPECT_TRUE(view.IsAttached());
    RecordingCanvas canvas;
    EXPECT_TRUE(dialog.PaintItem(IDC_SKYVIEW, canvas, kWidth, kHeight));
    EXPECT_EQ(canvas.calls, Concat({{kPicture}, Mark(5, {145, 145}, {141, 138}, kGreen)}));
}

TEST_F(SkyViewDialog, RefreshAsksOneRepaintOfTheControlAndLeavesTheTableAlone)
{
    SatTable table;
    table[0] = Channel("5", "90", "0", "1");
    table[1] = Channel("0", "10", "10", "");
    const SatTable before = table;
    view.SetChannelSource([&table] { return SkyMarks(table.begin(), table.end()); });

    const std::size_t changes = host.ChangeCount();
    EXPECT_EQ(view.OnRefresh(), 1);
    EXPECT_EQ(host.ChangeCount(), changes + 1);
    RecordingCanvas canvas;
    dialog.PaintItem(IDC_SKYVIEW, canvas, kWidth, kHeight);
    EXPECT_TRUE(SameTable(table, before));
}

// The reading loop rewrites the table and asks for repaints from its own
// thread while the UI thread paints; the source copies under the owner's
// lock, so every paint sees whole texts of one state of the table.
TEST_F(SkyViewDialog, PaintsWhileAnotherThreadRewritesAndRefreshes)
{
    std::mutex tableLock;
    SatTable table;
    view.SetChannelSource([&] {
        std::lock_guard lock(tableLock);
        return SkyMarks(table.begin(), table.end());
    });
    std::atomic<bool> stop{false};
    std::thread readingLoop([&] {
        for (int round = 0; !stop; ++round) {
            {
                std::lock_guard lock(tableLock);
                table[0] = round % 2 ? Channel("5", "90", "0", "1") : Channel("12", "0", "90", "");
            }
            view.OnRefresh();
        }
    });
    const auto overhead = Concat({{kPicture}, Mark(5, {145, 145}, {141, 138}, kGreen)});
    const auto east = Concat({{kPicture}, Mark(12, {257, 145}, {251, 138}, kBlue)});
    const auto empty = std::vector<std::string>{kPicture};
    for (int i = 0; i < 200; ++i) {
        RecordingCanvas canvas;
        dialog.PaintItem(IDC_SKYVIEW, canvas, kWidth, kHeight);
        EXPECT_TRUE(canvas.calls == overhead || canvas.calls == east || canvas.calls == empty);
    }
    stop = true;
    readingLoop.join();
}
