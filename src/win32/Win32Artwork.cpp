#include "win32/Win32Artwork.h"

#include "res/resource.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSide = 32;
// The ground that the image list takes as transparent.
constexpr COLORREF kGround = RGB(255, 0, 255);

void Shape(HDC dc, COLORREF fill, COLORREF outline, int width, const auto& draw)
{
    HPEN pen = CreatePen(PS_SOLID, width, outline);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    draw();
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void DrawGear(HDC dc)
{
    // Eight teeth around a wheel with a hole.
    constexpr int kTeeth = 8;
    std::array<POINT, 4 * kTeeth> outline{};
    for (int i = 0; i < kTeeth; ++i) {
        const double centre = 2 * std::numbers::pi * i / kTeeth;
        const double half = std::numbers::pi / kTeeth / 2;
        const double angles[4] = {centre - 1.6 * half, centre - half, centre + half, centre + 1.6 * half};
        const double radii[4] = {10, 14.5, 14.5, 10};
        for (int k = 0; k < 4; ++k) {
            outline[static_cast<std::size_t>(4 * i + k)] = {
                static_cast<LONG>(std::lround(16 + radii[k] * std::sin(angles[k]))),
                static_cast<LONG>(std::lround(16 - radii[k] * std::cos(angles[k])))};
        }
    }
    Shape(dc, RGB(110, 110, 120), RGB(60, 60, 70), 1,
          [&] { Polygon(dc, outline.data(), static_cast<int>(outline.size())); });
    Shape(dc, RGB(240, 240, 240), RGB(60, 60, 70), 1, [&] { Ellipse(dc, 12, 12, 21, 21); });
}

void DrawPlay(HDC dc)
{
    const POINT triangle[3] = {{8, 4}, {28, 16}, {8, 28}};
    Shape(dc, RGB(40, 180, 40), RGB(0, 110, 0), 2, [&] { Polygon(dc, triangle, 3); });
}

void DrawStop(HDC dc)
{
    Shape(dc, RGB(215, 40, 40), RGB(130, 0, 0), 2, [&] { RoundRect(dc, 6, 6, 26, 26, 4, 4); });
}

} // namespace

int AddToolBarPicture(HIMAGELIST images, int command)
{
    void (*draw)(HDC) = nullptr;
    switch (command) {
    case ID_TOOLBAR_SETUP:
        draw = DrawGear;
        break;
    case ID_TOOLBAR_RUN:
        draw = DrawPlay;
        break;
    case ID_TOOLBAR_STOP:
        draw = DrawStop;
        break;
    default:
        return I_IMAGENONE;
    }
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, kSide, kSide);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, picture);
    const RECT all{0, 0, kSide, kSide};
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &all, ground);
    DeleteObject(ground);
    draw(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    const int index = ImageList_AddMasked(images, picture, kGround);
    DeleteObject(picture);
    return index;
}
