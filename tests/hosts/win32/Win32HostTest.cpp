// The Win32 host through real Windows messages, under wine with a display:
// the controls at their dialog-unit places, changes from a worker shown by
// one flush, clicks, keys and timers reaching the dialog, a worker's message
// box cancelled when its window closes, the sky view painted through GDI,
// the program's icon on every window and in the about box.
#include "framework/CDialog.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"
#include "hosts/win32/Win32Artwork.h"
#include "hosts/win32/Win32Host.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using vantrel::AboutDialogTemplate;
using vantrel::PumpFor;
using vantrel::PumpUntil;
using vantrel::Text;
using vantrel::kPatience;
using vantrel::ControlKind;
using vantrel::ControlTemplate;
using vantrel::DialogTemplate;
using vantrel::DlgRect;
using vantrel::ICanvas;
using vantrel::kCentre;
using vantrel::kReadOnly;
using vantrel::kSmooth;
using vantrel::kStyleNone;
using vantrel::kUpperCase;
using vantrel::kVScroll;
using vantrel::MakeProgramIcon;
using vantrel::Win32Host;

namespace {

constexpr int kLabel = 100;
constexpr int kEdit = 101;
constexpr int kButton = 102;
constexpr int kCheck = 103;
constexpr int kCell = 104;
constexpr int kList = 105;
constexpr int kBar = 106;
constexpr int kPane = 107;
constexpr int kSky = 108;
constexpr int kCommand = 109;
constexpr int kToolRun = 32776;
constexpr unsigned kAboutItem = 0x0010;

ControlTemplate Ctl(int id, ControlKind kind, std::string text, DlgRect rect, unsigned style = kStyleNone,
                    std::vector<std::string> items = {})
{
    return ControlTemplate{id, kind, std::move(text), rect, style, std::move(items)};
}

const DialogTemplate& SmallTemplate()
{
    static const DialogTemplate tpl = [] {
        DialogTemplate t;
        t.id = 900;
        t.caption = "Win32 host test";
        t.width = 300;
        t.height = 200;
        t.fontName = "MS Shell Dlg";
        t.fontPoints = 8;
        t.toolBarId = 135;
        t.toolBar = {{32775, "Setup"}, {0, ""}, {kToolRun, "Run"}};
        t.controls = {
            Ctl(kLabel, ControlKind::Static, "卫星 label", {7, 7, 80, 8}),
            Ctl(kEdit, ControlKind::Edit, "", {7, 20, 80, 12}),
            Ctl(kButton, ControlKind::Button, "Press", {7, 36, 50, 14}),
            Ctl(kCheck, ControlKind::CheckBox, "Save", {60, 36, 40, 10}),
            Ctl(kCell, ControlKind::ColorStatic, "cell", {7, 54, 40, 10}, kCentre),
            Ctl(kList, ControlKind::DropDownList, "", {7, 68, 60, 60}, kStyleNone, {"WARM", "COLD", "HOT"}),
            Ctl(kBar, ControlKind::ProgressH, "", {7, 86, 100, 10}, kSmooth),
            Ctl(kPane, ControlKind::RichEdit, "", {7, 100, 120, 60}, kReadOnly | kVScroll),
            Ctl(kSky, ControlKind::SkyView, "", {150, 7, 145, 145}),
            Ctl(kCommand, ControlKind::DropDownCombo, "", {7, 168, 120, 60}, kUpperCase),
        };
        return t;
    }();
    return tpl;
}

class TestDialog : public CDialog {
public:
    explicit TestDialog(Win32Host& host, CDialog* parent = nullptr) : CDialog(host, SmallTemplate(), parent) {}

    std::vector<int> clicks;
    std::vector<int> commands;
    std::vector<unsigned> sysCommands;
    std::vector<Msg> keys;
    std::atomic<int> ticks{0};

protected:
    bool OnInitDialog() override
    {
        AppendSystemMenuItem(kAboutItem, "关于 Vantrel(&A)...");
        return CDialog::OnInitDialog();
    }
    bool OnCmdMsg(Notify code, int id) override
    {
        (code == Notify::Command ? commands : clicks).push_back(id);
        return true;
    }
    void OnSysCommand(unsigned command) override { sysCommands.push_back(command); }
    bool PreTranslateMessage(const Msg& msg) override
    {
        keys.push_back(msg);
        return true;
    }
    void OnTimer(int) override { ++ticks; }
};

// Runs `body` inside the dialog's modal loop, then ends the dialog.
void RunInside(Win32Host& host, TestDialog& dlg, const std::function<void(HWND)>& body)
{
    host.Post([&] {
        body(host.WindowOf(dlg));
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
}

RECT ClientRectOf(HWND control, HWND dialog)
{
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void PostClick(HWND control)
{
    RECT r;
    GetClientRect(control, &r);
    const LPARAM centre = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    PostMessageW(control, WM_LBUTTONUP, 0, centre);
}

// The satellite's body, the gold at the picture's heart.
constexpr COLORREF kSatelliteGold = RGB(235, 190, 60);

struct IconPixel {
    COLORREF colour;
    int alpha;
};

// The pixel (x, y) of `icon`'s colour bitmap, and the icon's width.
IconPixel PixelOf(HICON icon, int x, int y, int* width = nullptr)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return {0, -1};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    if (width)
        *width = bitmap.bmWidth;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> pixels(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    const RGBQUAD p = pixels.at(static_cast<std::size_t>(y * bitmap.bmWidth + x));
    return {RGB(p.rgbRed, p.rgbGreen, p.rgbBlue), p.rgbReserved};
}

// The pixel at the satellite's centre, (34, 24) of the 64 x 64 grid that
// the picture is drawn on, in an icon `side` pixels square.
IconPixel SatelliteCentreOf(HICON icon, int side)
{
    return PixelOf(icon, side * 34 / 64, side * 24 / 64);
}

} // namespace

TEST(Win32Host, BuildsTheTemplateAtItsDialogUnitPlaces)
{
    Win32Host host;
    TestDialog dlg(host);
    RunInside(host, dlg, [&](HWND window) {
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsWindowVisible(window));
        RECT size{0, 0, 300, 200};
        MapDialogRect(window, &size);
        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        for (const auto& tpl : SmallTemplate().controls) {
            SCOPED_TRACE(tpl.id);
            HWND control = GetDlgItem(window, tpl.id);
            ASSERT_NE(control, nullptr);
            // Windows maps a control's place and its size each on their own.
            RECT place{tpl.rect.x, tpl.rect.y, tpl.rect.width, tpl.rect.height};
            MapDialogRect(window, &place);
            const RECT shown = ClientRectOf(control, window);
            EXPECT_EQ(shown.left, place.left);
            EXPECT_EQ(shown.top, place.top);
            EXPECT_EQ(shown.right - shown.left, place.right);
            // A closed combo box is as high as its field; the template's
            // height is that of the open list.
            if (tpl.kind != ControlKind::DropDownList && tpl.kind != ControlKind::DropDownCombo) {
                EXPECT_EQ(shown.bottom - shown.top, place.bottom);
            }
        }
        EXPECT_EQ(Text(GetDlgItem(window, kLabel)), L"卫星 label");
        // The list in the dialog's order, never sorted by the control.
        HWND list = GetDlgItem(window, kList);
        ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
        wchar_t first[16] = {};
        SendMessageW(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
        EXPECT_STREQ(first, L"WARM");
    });
}

TEST(Win32Host, ABurstOfChangesFromAWorkerIsShownByOneFlush)
{
    Win32Host host;
    TestDialog dlg(host);
    RunInside(host, dlg, [&](HWND window) {
        host.FlushNow();
        const std::size_t before = host.FlushCount();
        // The UI thread does not serve its window while the worker changes
        // the controls, so every change of the burst waits for one flush.
        std::thread worker([&] {
            dlg.SetDlgItemText(kLabel, "Fix 3D");
            for (int pos = 0; pos <= 70; ++pos)
                dlg.SetPos(kBar, pos);
            dlg.SetBarColor(kBar, RGB(0, 200, 0));
            dlg.SetItemTextColor(kCell, RGB(255, 255, 255));
            dlg.SetItemBackColor(kCell, RGB(0, 0, 255));
            dlg.SetCheck(kCheck, 1);
            dlg.SetCurSel(kList, 2);
            dlg.ShowItem(kButton, false);
            dlg.AppendText(kPane, "$GPGGA,1\r\n$GPRMC,2\r");
            dlg.AppendText(kPane, "\n\xE5\x8D");
            dlg.AppendText(kPane, "\xAB");
        });
        worker.join();
        ASSERT_TRUE(PumpUntil(host, [&] { return Text(GetDlgItem(window, kLabel)) == L"Fix 3D"; }));
        PumpFor(host, std::chrono::milliseconds(100));
        EXPECT_EQ(host.FlushCount() - before, 1u);
        EXPECT_EQ(SendMessageW(GetDlgItem(window, kBar), PBM_GETPOS, 0, 0), 70);
        EXPECT_EQ(SendMessageW(GetDlgItem(window, kCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(SendMessageW(GetDlgItem(window, kList), CB_GETCURSEL, 0, 0), 2);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, kButton)));
        // The colours as painted: the bar's filled part, the cell's face.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HDC dc = GetDC(GetDlgItem(window, kBar));
        const COLORREF bar = GetPixel(dc, 3, 3);
        ReleaseDC(GetDlgItem(window, kBar), dc);
        dc = GetDC(GetDlgItem(window, kCell));
        const COLORREF cell = GetPixel(dc, 1, 1);
        ReleaseDC(GetDlgItem(window, kCell), dc);
        EXPECT_EQ(bar, RGB(0, 200, 0));
        EXPECT_EQ(cell, RGB(0, 0, 255));
        // CR LF, a lone CR and a character cut between appends.
        EXPECT_EQ(Text(GetDlgItem(window, kPane)), L"$GPGGA,1\r\n$GPRMC,2\r\n卫");
    });
}

TEST(Win32Host, ClicksKeysAndTypingReachTheDialog)
{
    Win32Host host;
    TestDialog dlg(host);
    RunInside(host, dlg, [&](HWND window) {
        PostClick(GetDlgItem(window, kButton));
        PostClick(GetDlgItem(window, kCheck));
        ASSERT_TRUE(PumpUntil(host, [&] { return dlg.clicks.size() == 2; }));
        EXPECT_EQ(dlg.clicks, (std::vector<int>{kButton, kCheck}));
        // The dialog turns the check over; the box shows it after a flush.
        EXPECT_EQ(dlg.GetCheck(kCheck), 1);
        ASSERT_TRUE(PumpUntil(host, [&] {
            return SendMessageW(GetDlgItem(window, kCheck), BM_GETCHECK, 0, 0) == BST_CHECKED;
        }));

        // The tool bar's button, and the dialog's item of the system menu.
        HWND toolBar = FindWindowExW(window, nullptr, TOOLBARCLASSNAMEW, nullptr);
        ASSERT_NE(toolBar, nullptr);
        RECT button;
        ASSERT_TRUE(SendMessageW(toolBar, TB_GETRECT, kToolRun, reinterpret_cast<LPARAM>(&button)));
        const LPARAM centre = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        PostMessageW(toolBar, WM_LBUTTONDOWN, MK_LBUTTON, centre);
        PostMessageW(toolBar, WM_LBUTTONUP, 0, centre);
        ASSERT_TRUE(PumpUntil(host, [&] { return !dlg.commands.empty(); }));
        EXPECT_EQ(dlg.commands, (std::vector<int>{kToolRun}));
        HMENU menu = GetSystemMenu(window, FALSE);
        wchar_t item[32] = {};
        GetMenuStringW(menu, kAboutItem, item, 32, MF_BYCOMMAND);
        EXPECT_STREQ(item, L"关于 Vantrel(&A)...");
        SendMessageW(window, WM_SYSCOMMAND, kAboutItem, 0);
        EXPECT_EQ(dlg.sysCommands, (std::vector<unsigned>{kAboutItem}));

        // Enter in the command box's field reaches the dialog, with the
        // field named, before the dialog manager sees it.
        HWND combo = GetDlgItem(window, kCommand);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        SetFocus(info.hwndItem);
        PostMessageW(info.hwndItem, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(GetDlgItem(window, kEdit), WM_KEYDOWN, VK_ESCAPE, 0);
        ASSERT_TRUE(PumpUntil(host, [&] { return dlg.keys.size() == 2; }));
        EXPECT_EQ(dlg.keys[0].key, Key::Return);
        EXPECT_EQ(dlg.keys[0].focusId, kCommand);
        EXPECT_TRUE(dlg.keys[0].inComboEdit);
        EXPECT_EQ(dlg.GetFocusItem(), kCommand);
        EXPECT_EQ(dlg.keys[1].key, Key::Escape);
        EXPECT_FALSE(dlg.keys[1].inComboEdit);

        // Typing into a field is the operator's edit; the host's own
        // writes are not.
        SendMessageW(GetDlgItem(window, kEdit), WM_CHAR, L'a', 0);
        EXPECT_EQ(dlg.GetDlgItemText(kEdit), "a");
        // The command box's field takes typed letters as capitals.
        SendMessageW(info.hwndItem, WM_CHAR, L'a', 0);
        EXPECT_EQ(Text(info.hwndItem), L"A");
        EXPECT_EQ(dlg.GetDlgItemText(kCommand), "A");
        dlg.SetDlgItemText(kEdit, "from the dialog");
        host.FlushNow();
        EXPECT_EQ(Text(GetDlgItem(window, kEdit)), L"from the dialog");
        EXPECT_EQ(dlg.GetDlgItemText(kEdit), "from the dialog");
    });
}

TEST(Win32Host, AWorkersMessageBoxBlocksItUntilItsWindowClosesAndIsCancelled)
{
    Win32Host host;
    TestDialog dlg(host);
    std::atomic<int> answer{0};
    std::thread worker;
    bool shownWhileBlocked = false;
    // Runs in the box's own modal loop: closes the dialog's window once the
    // box is on the screen, as the close box or a signal does.
    std::function<void()> closeWhenShown = [&] {
        if (!FindWindowW(nullptr, L"Worker asks")) {
            host.Post(closeWhenShown);
            return;
        }
        shownWhileBlocked = answer.load() == 0;
        dlg.EndDialog(IDCANCEL);
    };
    host.Post([&] {
        worker = std::thread([&] { answer = dlg.MessageBox("Module not answering", "Worker asks"); });
        host.Post(closeWhenShown);
    });
    dlg.DoModal();
    worker.join();
    EXPECT_TRUE(shownWhileBlocked);
    EXPECT_EQ(answer.load(), IDCANCEL);
    EXPECT_EQ(FindWindowW(nullptr, L"Worker asks"), nullptr);
}

TEST(Win32Host, TimersTickOnTheUiThreadUntilKilled)
{
    Win32Host host;
    TestDialog dlg(host);
    RunInside(host, dlg, [&](HWND) {
        dlg.SetTimer(7, 20);
        ASSERT_TRUE(PumpUntil(host, [&] { return dlg.ticks >= 3; }));
        dlg.KillTimer(7);
        const int ticks = dlg.ticks;
        PumpFor(host, std::chrono::milliseconds(100));
        EXPECT_EQ(dlg.ticks, ticks);
    });
}

TEST(Win32Host, TheSkyViewPaintsThroughTheCanvas)
{
    Win32Host host;
    TestDialog dlg(host);
    int logicalSide = 0;
    dlg.SetItemPainter(kSky, [&](ICanvas& canvas, int width, int height) {
        logicalSide = std::min(width, height);
        canvas.DrawBitmap(IDB_SKY, 0, 0);
        canvas.Ellipse(20, 20, 60, 60, RGB(255, 0, 0), RGB(255, 0, 0));
        canvas.TextOut(200, 250, "N", RGB(0, 0, 255));
    });
    RunInside(host, dlg, [&](HWND window) {
        HWND sky = GetDlgItem(window, kSky);
        RedrawWindow(sky, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_NEAR(logicalSide, 290, 1);
        RECT client;
        GetClientRect(sky, &client);
        const double scale = std::min(client.right, client.bottom) / 290.0;
        ASSERT_LT(scale, 0.9) << "the picture must be drawn smaller than it is";
        HDC dc = GetDC(sky);
        // The mark over the picture; the picture's black disc inside its
        // innermost ring, between two azimuth radii; and beyond the scaled
        // picture's corner the view's face, where the picture unscaled
        // would be.
        const COLORREF mark = GetPixel(dc, static_cast<int>(40 * scale), static_cast<int>(40 * scale));
        const COLORREF disc = GetPixel(dc, static_cast<int>(143 * scale), static_cast<int>(127 * scale));
        const int beyond = static_cast<int>(285 * scale);
        const COLORREF face = GetPixel(dc, beyond, beyond);
        ReleaseDC(sky, dc);
        EXPECT_EQ(mark, RGB(255, 0, 0));
        EXPECT_EQ(disc, RGB(0, 0, 0));
        EXPECT_EQ(face, GetSysColor(COLOR_3DFACE));
    });
}

TEST(Win32Host, ANestedDialogDisablesItsOwnerAndTheCloseBoxAsksTheDialog)
{
    Win32Host host;
    TestDialog dlg(host);
    bool ownerEnabledMeanwhile = true;
    int nestedResult = 0;
    RunInside(host, dlg, [&](HWND window) {
        TestDialog nested(host, &dlg);
        host.Post([&] {
            ownerEnabledMeanwhile = IsWindowEnabled(window);
            // The close box: the dialog decides, and ends with IDCANCEL.
            PostMessageW(host.WindowOf(nested), WM_CLOSE, 0, 0);
        });
        nestedResult = nested.DoModal();
        EXPECT_TRUE(IsWindowEnabled(window));
    });
    EXPECT_FALSE(ownerEnabledMeanwhile);
    EXPECT_EQ(nestedResult, IDCANCEL);
}

TEST(Win32Host, TheProgramIconIsTheSatelliteOnAClearGroundAtEachSize)
{
    for (int side : {16, 32, 48}) {
        SCOPED_TRACE(side);
        HICON icon = MakeProgramIcon(side);
        ASSERT_NE(icon, nullptr);
        int width = 0;
        const IconPixel corner = PixelOf(icon, 0, 0, &width);
        const IconPixel centre = SatelliteCentreOf(icon, side);
        DestroyIcon(icon);
        EXPECT_EQ(width, side);
        EXPECT_EQ(corner.alpha, 0);
        EXPECT_EQ(centre.colour, kSatelliteGold);
        EXPECT_EQ(centre.alpha, 255);
    }
}

TEST(Win32Host, EveryWindowAndTheAboutBoxShowTheProgramIcon)
{
    Win32Host host;
    CDialog about(host, AboutDialogTemplate());
    HICON smallIcon = nullptr;
    HICON bigIcon = nullptr;
    HICON shown = nullptr;
    IconPixel centre{};
    host.Post([&] {
        HWND window = host.WindowOf(about);
        smallIcon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
        bigIcon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
        shown = reinterpret_cast<HICON>(SendDlgItemMessageW(window, IDC_ABOUT_ICON, STM_GETICON, 0, 0));
        if (shown)
            centre = SatelliteCentreOf(shown, GetSystemMetrics(SM_CXICON));
        about.EndDialog(IDOK);
    });
    about.DoModal();
    EXPECT_NE(smallIcon, nullptr);
    EXPECT_NE(bigIcon, nullptr);
    EXPECT_NE(smallIcon, bigIcon);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)));
    EXPECT_EQ(centre.colour, kSatelliteGold);
}
