#include "hosts/win32/Win32Artwork.h"

#include "res/resource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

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

// ---- the program's icon ------------------------------------------------------

// As in the Qt host, the icon is drawn on a 64 x 64 grid scaled to its size.
constexpr double kGrid = 64.0;
// GDI draws without smoothing: the icon is drawn this many times larger and
// each square of samples becomes one pixel, as opaque as the part of it
// that the picture covers.
constexpr int kSamples = 4;
// The satellite's centre on the grid, and its tilt (up to the right).
constexpr double kSatelliteX = 34;
constexpr double kSatelliteY = 24;
constexpr double kTilt = std::numbers::pi / 6;

// The grid's place on the large canvas being drawn.
struct Sketch {
    HDC dc;
    double scale;

    POINT At(double x, double y) const
    {
        return {static_cast<LONG>(std::lround(x * scale)), static_cast<LONG>(std::lround(y * scale))};
    }
    // A point of the satellite, given about its own centre before its tilt.
    POINT Tilted(double x, double y) const
    {
        const double c = std::cos(kTilt);
        const double s = std::sin(kTilt);
        return At(kSatelliteX + x * c + y * s, kSatelliteY - x * s + y * c);
    }
    int Width(double width) const { return std::max(1, static_cast<int>(std::lround(width * scale))); }
};

// A pen as Qt's default one: square ends, bevelled joins.
HPEN GridPen(const Sketch& sketch, COLORREF colour, double width, DWORD ends = PS_ENDCAP_SQUARE)
{
    const LOGBRUSH brush{BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | ends | PS_JOIN_BEVEL, static_cast<DWORD>(sketch.Width(width)), &brush,
                        0, nullptr);
}

// Draws with `pen` and `brush` (null: no filling), then deletes them.
void Stroke(HDC dc, HPEN pen, HBRUSH brush, const auto& draw)
{
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush ? brush : GetStockObject(NULL_BRUSH));
    draw();
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (brush)
        DeleteObject(brush);
    DeleteObject(pen);
}

void Line(HDC dc, POINT from, POINT to)
{
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
}

void DrawPolygon(HDC dc, const std::vector<POINT>& points)
{
    Polygon(dc, points.data(), static_cast<int>(points.size()));
}

// A rectangle of the satellite with corners rounded by `radius`, tilted
// with it.
std::vector<POINT> TiltedRect(const Sketch& sketch, double left, double top, double width, double height,
                              double radius = 0)
{
    constexpr int kCornerSteps = 4;
    const double centres[4][2] = {{left + width - radius, top + radius},
                                  {left + radius, top + radius},
                                  {left + radius, top + height - radius},
                                  {left + width - radius, top + height - radius}};
    std::vector<POINT> outline;
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= kCornerSteps; ++step) {
            // Round the rectangle counter-clockwise on the screen, from its
            // top right corner.
            const double angle = std::numbers::pi / 2 * (corner + static_cast<double>(step) / kCornerSteps);
            outline.push_back(sketch.Tilted(centres[corner][0] + radius * std::cos(angle),
                                            centres[corner][1] - radius * std::sin(angle)));
        }
    }
    return outline;
}

void SolarPanel(const Sketch& sketch, double left, double top, double width, double height)
{
    Stroke(sketch.dc, GridPen(sketch, RGB(20, 40, 90), 1.5), CreateSolidBrush(RGB(40, 90, 190)),
           [&] { DrawPolygon(sketch.dc, TiltedRect(sketch, left, top, width, height)); });
    Stroke(sketch.dc, GridPen(sketch, RGB(150, 190, 255), 1.0), nullptr, [&] {
        for (int i = 1; i < 3; ++i) {
            const double x = left + width * i / 3.0;
            Line(sketch.dc, sketch.Tilted(x, top), sketch.Tilted(x, top + height));
        }
        const double y = top + height / 2;
        Line(sketch.dc, sketch.Tilted(left, y), sketch.Tilted(left + width, y));
    });
}

// A satellite with two solar wings above a receiver dish that picks up its
// signal: what the station listens to.
void DrawSatellite(const Sketch& sketch)
{
    HDC dc = sketch.dc;
    Stroke(dc, GridPen(sketch, RGB(90, 90, 90), 2), nullptr,
           [&] { Line(dc, sketch.Tilted(-22, 0), sketch.Tilted(22, 0)); });
    SolarPanel(sketch, -30, -7, 16, 14);
    SolarPanel(sketch, 14, -7, 16, 14);
    Stroke(dc, GridPen(sketch, RGB(80, 60, 0), 1.5), CreateSolidBrush(RGB(235, 190, 60)),
           [&] { DrawPolygon(dc, TiltedRect(sketch, -8, -8, 16, 16, 2)); });

    // Signal waves from the satellite down to the dish: arcs from 60 to 120
    // degrees about the dish's rim.
    constexpr int kArcSteps = 12;
    Stroke(dc, GridPen(sketch, RGB(0, 170, 0), 3, PS_ENDCAP_ROUND), nullptr, [&] {
        for (int i = 0; i < 2; ++i) {
            const double r = 6 + 6 * i;
            std::vector<POINT> arc;
            for (int step = 0; step <= kArcSteps; ++step) {
                const double angle = std::numbers::pi / 3 * (1 + static_cast<double>(step) / kArcSteps);
                arc.push_back(sketch.At(22 + r * std::cos(angle), 44 - r * std::sin(angle)));
            }
            Polyline(dc, arc.data(), static_cast<int>(arc.size()));
        }
    });

    // The receiver dish, a curve from its rim closed by a straight edge, on
    // its foot.
    constexpr int kCurveSteps = 16;
    Stroke(dc, GridPen(sketch, RGB(60, 60, 60), 2), CreateSolidBrush(RGB(220, 220, 225)), [&] {
        std::vector<POINT> dish;
        for (int step = 0; step <= kCurveSteps; ++step) {
            const double t = static_cast<double>(step) / kCurveSteps;
            const double a = (1 - t) * (1 - t);
            const double b = 2 * (1 - t) * t;
            const double c = t * t;
            dish.push_back(sketch.At(a * 2 + b * 10 + c * 28, a * 44 + b * 62 + c * 58));
        }
        DrawPolygon(dc, dish);
    });
    Stroke(dc, GridPen(sketch, RGB(60, 60, 60), 2), nullptr, [&] {
        Line(dc, sketch.At(16, 54), sketch.At(14, 63));
        Line(dc, sketch.At(8, 63), sketch.At(22, 63));
    });
}

// A 32-bit top-down DIB section of `side` pixels square, and its pixels.
HBITMAP ArgbBitmap(int side, std::uint32_t** pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    *pixels = static_cast<std::uint32_t*>(bits);
    return bitmap;
}

// The satellite drawn large, in 0x00RRGGBB pixels, with the ground in the
// pixels it leaves.
std::vector<std::uint32_t> DrawLarge(int side)
{
    std::uint32_t* pixels = nullptr;
    HBITMAP canvas = ArgbBitmap(side, &pixels);
    if (!canvas)
        return {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    const RECT all{0, 0, side, side};
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &all, ground);
    DeleteObject(ground);
    DrawSatellite({dc, side / kGrid});
    GdiFlush();
    std::vector<std::uint32_t> large(pixels, pixels + static_cast<std::size_t>(side) * side);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(canvas);
    for (auto& pixel : large)
        pixel &= 0x00FFFFFFu;
    return large;
}

// One pixel of the icon from its square of samples: the mean colour of
// those the picture covers, as opaque as the share it covers.
std::uint32_t Pixel(const std::vector<std::uint32_t>& large, int largeSide, int x, int y)
{
    constexpr std::uint32_t kGroundPixel = 0x00FF00FFu;
    unsigned covered = 0, red = 0, green = 0, blue = 0;
    for (int dy = 0; dy < kSamples; ++dy) {
        for (int dx = 0; dx < kSamples; ++dx) {
            const std::uint32_t sample =
                large[static_cast<std::size_t>((y * kSamples + dy) * largeSide + x * kSamples + dx)];
            if (sample == kGroundPixel)
                continue;
            ++covered;
            red += (sample >> 16) & 0xFF;
            green += (sample >> 8) & 0xFF;
            blue += sample & 0xFF;
        }
    }
    if (covered == 0)
        return 0;
    const unsigned alpha = covered * 255 / (kSamples * kSamples);
    return alpha << 24 | (red / covered) << 16 | (green / covered) << 8 | (blue / covered);
}

// The icon's mask, for those who draw it without its alpha: the pixels the
// picture leaves are set.
HBITMAP MaskOf(const std::uint32_t* pixels, int side)
{
    // Rows of a monochrome bitmap are whole 16-bit words.
    const int rowBytes = (side + 15) / 16 * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(rowBytes * side), 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if ((pixels[y * side + x] >> 24) == 0)
                bits[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return CreateBitmap(side, side, 1, 1, bits.data());
}

} // namespace

HICON MakeProgramIcon(int side)
{
    const int largeSide = side * kSamples;
    const std::vector<std::uint32_t> large = DrawLarge(largeSide);
    std::uint32_t* pixels = nullptr;
    HBITMAP colour = large.empty() ? nullptr : ArgbBitmap(side, &pixels);
    if (!colour)
        return nullptr;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            pixels[y * side + x] = Pixel(large, largeSide, x, y);
    }
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = MaskOf(pixels, side);
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmMask);
    DeleteObject(colour);
    return icon;
}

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
