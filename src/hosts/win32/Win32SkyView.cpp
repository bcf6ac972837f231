#include "hosts/win32/Win32SkyView.h"

#include "framework/CDialog.h"
#include "hosts/win32/Win32Canvas.h"
#include "hosts/win32/Win32DialogTemplate.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// The logical-to-device scale is given as a ratio of two extents; this one
// keeps the rounding of the ratio below a thousandth.
constexpr int kScaleBase = 1000;

} // namespace

void Win32SkyView::Register()
{
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = Win32DialogTemplate::kSkyViewClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

Win32SkyView::Win32SkyView(HWND hwnd, const CDialog& dlg, int id) : m_hwnd(hwnd), m_dlg(dlg), m_id(id)
{
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

Win32SkyView::~Win32SkyView()
{
    if (IsWindow(m_hwnd))
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
}

LRESULT CALLBACK Win32SkyView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* view = reinterpret_cast<Win32SkyView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        // The paint covers every pixel.
        return 1;
    case WM_PAINT:
        if (view) {
            view->Paint();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Win32SkyView::Paint()
{
    PAINTSTRUCT ps;
    HDC screen = BeginPaint(m_hwnd, &ps);
    RECT client;
    GetClientRect(m_hwnd, &client);
    HDC offScreen = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(offScreen, picture);
    // The copy to the screen is one to one: the picture's scale is undone
    // before it.
    const int saved = SaveDC(offScreen);
    Draw(offScreen, client);
    RestoreDC(offScreen, saved);
    BitBlt(screen, 0, 0, client.right, client.bottom, offScreen, 0, 0, SRCCOPY);
    SelectObject(offScreen, old);
    DeleteObject(picture);
    DeleteDC(offScreen);
    EndPaint(m_hwnd, &ps);
}

void Win32SkyView::Draw(HDC dc, const RECT& client)
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    const int side = std::min(client.right, client.bottom);
    const double scale = side > 0 ? static_cast<double>(side) / kLogicalSide : 1.0;
    // The dialog's font, scaled with the picture as the Qt host's is.
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(GetParent(m_hwnd), WM_GETFONT, 0, 0)));
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, kScaleBase, kScaleBase, nullptr);
    const int device = static_cast<int>(std::lround(kScaleBase * scale));
    SetViewportExtEx(dc, device, device, nullptr);
    Win32Canvas canvas(dc);
    m_dlg.PaintItem(m_id, canvas, static_cast<int>(std::lround(client.right / scale)),
                    static_cast<int>(std::lround(client.bottom / scale)));
}

} // namespace vantrel
