// vantrel-screengrab FILE.png [CAPTION]: a screenshot of the window with
// that caption, or of the whole screen, as a PNG file. It copies what the
// screen shows (BitBlt from the screen's device context), so the window must
// be visible and on top; GDI+ writes the PNG.
#include <windows.h>
#include <gdiplus.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool PngEncoder(CLSID& clsid)
{
    UINT count = 0;
    UINT size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0)
        return false;
    std::vector<unsigned char> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(encoders[i].MimeType) == L"image/png") {
            clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

RECT Area(const wchar_t* caption)
{
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!caption)
        return area;
    HWND window = FindWindowW(nullptr, caption);
    if (!window || !GetWindowRect(window, &area))
        return RECT{};
    return area;
}

bool Save(HBITMAP bitmap, const wchar_t* path)
{
    CLSID png;
    if (!PngEncoder(png))
        return false;
    Gdiplus::Bitmap image(bitmap, nullptr);
    return image.Save(path, &png, nullptr) == Gdiplus::Ok;
}

bool Grab(const RECT& area, const wchar_t* path)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    SelectObject(copy, old);
    const bool saved = Save(bitmap, path);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    return saved;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: vantrel-screengrab FILE.png [CAPTION]\n");
        return 2;
    }
    const RECT area = Area(argc == 3 ? argv[2] : nullptr);
    if (area.right <= area.left || area.bottom <= area.top) {
        std::fprintf(stderr, "vantrel-screengrab: no window with that caption\n");
        return 1;
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    const bool saved = Grab(area, argv[1]);
    Gdiplus::GdiplusShutdown(token);
    if (!saved) {
        std::fprintf(stderr, "vantrel-screengrab: the PNG file could not be written\n");
        return 1;
    }
    return 0;
}
