#include "hosts/win32/Win32Canvas.h"

#include "res/SkyPicture.h"
#include "res/resource.h"
#include "hosts/win32/Utf16.h"

#include <cstdlib>
#include <cstring>

namespace vantrel {

namespace {

// A bitmap resource as GDI draws it: its header (with the palette) and its
// rows, pointing into the bytes of the BMP file compiled into the program.
struct DeviceIndependentBitmap {
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;
};

DeviceIndependentBitmap Parse(std::span<const unsigned char> file)
{
    BITMAPFILEHEADER header;
    if (file.size() < sizeof header + sizeof(BITMAPINFOHEADER))
        return {};
    std::memcpy(&header, file.data(), sizeof header);
    if (header.bfType != 0x4D42 || header.bfOffBits >= file.size())
        return {};
    return {reinterpret_cast<const BITMAPINFO*>(file.data() + sizeof header), file.data() + header.bfOffBits};
}

const DeviceIndependentBitmap& SkyPicture()
{
    static const DeviceIndependentBitmap picture = Parse(SkyPictureBmp());
    return picture;
}

} // namespace

Win32Canvas::Win32Canvas(HDC dc) : m_dc(dc), m_savedState(SaveDC(dc))
{
    SetBkMode(m_dc, TRANSPARENT);
    // A scaled picture is averaged, not thinned: its one-pixel lines and
    // labels stay whole at any scale.
    SetStretchBltMode(m_dc, HALFTONE);
    SetBrushOrgEx(m_dc, 0, 0, nullptr);
    SetTextAlign(m_dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
}

Win32Canvas::~Win32Canvas()
{
    RestoreDC(m_dc, m_savedState);
}

void Win32Canvas::DrawBitmap(int resourceId, int x, int y)
{
    if (resourceId != IDB_SKY)
        return;
    const DeviceIndependentBitmap& picture = SkyPicture();
    if (!picture.info)
        return;
    const LONG width = picture.info->bmiHeader.biWidth;
    const LONG height = std::abs(picture.info->bmiHeader.biHeight);
    // Given in logical units, the picture is scaled with everything else.
    StretchDIBits(m_dc, x, y, width, height, 0, 0, width, height, picture.bits, picture.info, DIB_RGB_COLORS, SRCCOPY);
}

void Win32Canvas::Ellipse(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline)
{
    // A pen of width 0 is one device pixel wide at any scale.
    HPEN pen = CreatePen(PS_SOLID, 0, outline);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(m_dc, pen);
    HGDIOBJ oldBrush = SelectObject(m_dc, brush);
    ::Ellipse(m_dc, left, top, right, bottom);
    SelectObject(m_dc, oldBrush);
    SelectObject(m_dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void Win32Canvas::TextOut(int x, int y, const std::string& text, COLORREF colour)
{
    const std::wstring wide = Utf16(text);
    SetTextColor(m_dc, colour);
    ::TextOutW(m_dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

} // namespace vantrel
