#pragma once
// The owner-drawn sky view: a window of its own class whose paint hands a
// GDI canvas to the dialog's painter for the control. The painter draws on
// a logical client area 290 pixels across its shorter side (the sky
// picture with its margin), which the view magnifies to the client it has,
// as the Qt host's view does; the picture is drawn off-screen and copied in
// one piece, so a repaint does not flicker.
#include "hosts/win32/WindowsApi.h"

class CDialog;

namespace vantrel {

class Win32SkyView {
public:
    // The shorter side of the logical client area.
    static constexpr int kLogicalSide = 290;

    // Registers the window class once per program.
    static void Register();

    // Serves the sky view window `hwnd` for control `id` of `dlg`.
    Win32SkyView(HWND hwnd, const CDialog& dlg, int id);
    ~Win32SkyView();
    Win32SkyView(const Win32SkyView&) = delete;
    Win32SkyView& operator=(const Win32SkyView&) = delete;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void Draw(HDC dc, const RECT& client);

    HWND m_hwnd;
    const CDialog& m_dlg;
    int m_id;
};

} // namespace vantrel
