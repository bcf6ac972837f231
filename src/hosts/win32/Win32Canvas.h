#pragma once
// The drawing surface that owner-drawn controls paint on, backed by a GDI
// device context. Coordinates are logical client pixels, mapped to the
// device by the context's mapping mode; the text has no background.
#include "framework/ICanvas.h"

#include "hosts/win32/WindowsApi.h"

namespace vantrel {

class Win32Canvas : public ICanvas {
public:
    explicit Win32Canvas(HDC dc);
    ~Win32Canvas() override;
    Win32Canvas(const Win32Canvas&) = delete;
    Win32Canvas& operator=(const Win32Canvas&) = delete;

    void DrawBitmap(int resourceId, int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline) override;
    void TextOut(int x, int y, const std::string& text, COLORREF colour) override;

private:
    HDC m_dc;
    int m_savedState;
};

} // namespace vantrel
