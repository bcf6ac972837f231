// The main window's serial-number prompt and verdict on the Win32 host,
// through real Windows messages under wine: the number typed and Return, a
// refused number selected for the next to replace it, and the verdict in
// large letters in its colour under every other control.
#include "mainwnd/CVantrelDlg.h"
#include "records/TestRun.h"
#include "res/resource.h"
#include "support/ScopedWorkDir.h"
#include "hosts/win32/Win32Host.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// The keys of a scanner: each character, then Return through the queue.
void Scan(HWND field, const std::wstring& serial)
{
    for (const wchar_t c : serial)
        SendMessageW(field, WM_CHAR, c, 0);
    PostMessageW(field, WM_KEYDOWN, VK_RETURN, 0);
}

LOGFONTW FontOf(HWND hwnd)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

RECT ScreenRect(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

} // namespace

TEST(Win32WindowParts, ASerialIsScannedAfterARefusalAndItsVerdictShowsLargeUnderTheControls)
{
    ScopedWorkDir workDir;
    Win32Host host;
    CVantrelDlg dlg(host);
    std::optional<std::string> serial;
    std::wstring refusal;
    DWORD selection = 0;
    std::wstring replaced;
    host.Post([&] {
        // Inside the prompt's own loop: the operator's scans.
        host.Post([&] {
            HWND prompt = FindWindowW(nullptr, L"Serial number");
            EXPECT_NE(prompt, nullptr);
            HWND field = GetDlgItem(prompt, IDC_SERIAL_EDIT);
            Scan(field, L"DUP-1");
            EXPECT_TRUE(PumpUntil(host, [&] { return !Text(GetDlgItem(prompt, IDC_SERIAL_REFUSAL)).empty(); }));
            refusal = Text(GetDlgItem(prompt, IDC_SERIAL_REFUSAL));
            selection = static_cast<DWORD>(SendMessageW(field, EM_GETSEL, 0, 0));
            Scan(field, L"SN-2");
            replaced = Text(field);
            // After that Return: a prompt still open fails the test instead
            // of keeping it waiting.
            host.Post([prompt] {
                if (IsWindow(prompt) && IsWindowVisible(prompt))
                    PostMessageW(prompt, WM_CLOSE, 0, 0);
            });
        });
        serial = dlg.AskSerial([](const std::string& s) -> std::optional<std::string> {
            if (s.rfind("DUP", 0) == 0)
                return s + " was tested already";
            return std::nullopt;
        });

        vantrel::TestRun run;
        run.outcome = vantrel::RunOutcome::Fail;
        run.serial = serial.value_or("");
        run.reason = "TTFF p95 48.2 s > 45.0 s";
        dlg.ShowVerdict(run);
        host.FlushNow();
        HWND window = host.WindowOf(dlg);
        HWND verdict = GetDlgItem(window, IDC_VERDICT);
        EXPECT_EQ(Text(verdict), L"FAIL");
        EXPECT_EQ(Text(GetDlgItem(window, IDC_VERDICT_DETAIL)), L"Serial SN-2: TTFF p95 48.2 s > 45.0 s");
        // Large bold letters on a red face.
        const LOGFONTW large = FontOf(verdict);
        EXPECT_GE(std::abs(large.lfHeight), 2 * std::abs(FontOf(GetDlgItem(window, IDC_VERDICT_DETAIL)).lfHeight));
        EXPECT_GE(large.lfWeight, FW_BOLD);
        RedrawWindow(verdict, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(verdict);
        const COLORREF face = GetPixel(dc, 1, 1);
        ReleaseDC(verdict, dc);
        EXPECT_TRUE(GetRValue(face) >= 150 && GetGValue(face) < 80 && GetBValue(face) < 80) << std::hex << face;
        // Under every other control of the window.
        const RECT strip = ScreenRect(verdict);
        std::vector<HWND> children;
        EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
        for (HWND child : children) {
            const int id = GetDlgCtrlID(child);
            if (GetParent(child) == window && IsWindowVisible(child) && id != IDC_VERDICT && id != IDC_VERDICT_DETAIL) {
                EXPECT_LE(ScreenRect(child).bottom, strip.top) << id;
            }
        }
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();

    EXPECT_EQ(refusal, L"DUP-1 was tested already");
    EXPECT_EQ(LOWORD(selection), 0) << "the refused number is selected whole";
    EXPECT_EQ(HIWORD(selection), 5);
    EXPECT_EQ(replaced, L"SN-2") << "the next scan replaces it";
    EXPECT_EQ(serial, "SN-2");
}

} // namespace vantrel
