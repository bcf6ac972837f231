#include "res/SkyPictureRenderer.h"

#include "res/BmpEncoder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

namespace {

// Palette indices, in the order of the palette below.
enum Ink : std::uint8_t { kCreamInk, kBlackInk, kGreyInk, kWhiteInk, kRimInk };

constexpr int kCx = SkyPictureRenderer::kCentreX;
constexpr int kCy = SkyPictureRenderer::kCentreY;
constexpr int kRimWidth = 2;
// Elevation circles: radius in pixels and the elevation it stands for.
struct Ring {
    int radius;
    int elevation;
};
constexpr std::array<Ring, 5> kRings{{{23, 75}, {46, 60}, {69, 45}, {92, 30}, {115, 15}}};
constexpr int kSpokeLength = 115;
constexpr int kSpokeStart = 4;
constexpr int kDashOn = 4;
constexpr int kDashOff = 2;
constexpr int kDotRadiusSquared = 4;
// How far an azimuth label may move from its place to stand clear of lines.
constexpr int kLabelSearch = 6;

// Digits 4 pixels wide and 7 high, one string per row, '#' lit.
constexpr int kGlyphWidth = 4;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = kGlyphWidth + 1;
constexpr int kDegreeSize = 3;
using Glyph = std::array<const char*, kGlyphHeight>;
constexpr std::array<Glyph, 10> kDigits{{
    {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."},
    {"..#.", ".##.", "..#.", "..#.", "..#.", "..#.", ".###"},
    {".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"},
    {".##.", "#..#", "...#", ".##.", "...#", "#..#", ".##."},
    {"...#", "..##", ".#.#", "#..#", "####", "...#", "...#"},
    {"####", "#...", "###.", "...#", "...#", "#..#", ".##."},
    {".##.", "#...", "#...", "###.", "#..#", "#..#", ".##."},
    {"####", "...#", "..#.", "..#.", ".#..", ".#..", ".#.."},
    {".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."},
    {".##.", "#..#", "#..#", ".###", "...#", "...#", ".##."},
}};

// sin(step * 30 degrees) in millionths, from a table rather than the maths
// library, whose last bits may differ between builds.
long SinMillionths(int step)
{
    static constexpr std::array<long, 4> kQuarter{0, 500000, 866025, 1000000};
    const int k = ((step % 12) + 12) % 12;
    if (k <= 3)
        return kQuarter[k];
    if (k <= 6)
        return kQuarter[6 - k];
    if (k <= 9)
        return -kQuarter[k - 6];
    return -kQuarter[12 - k];
}

long CosMillionths(int step)
{
    return SinMillionths(step + 3);
}

// length * millionths / 1e6, rounded half away from zero so that the
// picture is symmetric about both axes.
int ScaleRound(int length, long millionths)
{
    const long product = static_cast<long>(length) * millionths;
    const long half = 500000;
    return static_cast<int>(product >= 0 ? (product + half) / 1000000 : -((-product + half) / 1000000));
}

// A pixel position: on the picture, or within a label from its top-left corner.
struct Pixel {
    int x;
    int y;
};

int LabelWidth(int value)
{
    return static_cast<int>(std::to_string(value).size()) * kGlyphAdvance + kDegreeSize;
}

// The lit pixels of a label, from its top-left corner: the number followed
// by a small hollow square, the degree mark.
std::vector<Pixel> LabelPixels(int value)
{
    std::vector<Pixel> lit;
    int left = 0;
    for (const char digit : std::to_string(value)) {
        const Glyph& glyph = kDigits[static_cast<std::size_t>(digit - '0')];
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int col = 0; col < kGlyphWidth; ++col)
                if (glyph[static_cast<std::size_t>(row)][col] == '#')
                    lit.push_back({left + col, row});
        left += kGlyphAdvance;
    }
    for (int row = 0; row < kDegreeSize; ++row)
        for (int col = 0; col < kDegreeSize; ++col)
            if (row != 1 || col != 1)
                lit.push_back({left + col, row});
    return lit;
}

class Painter {
public:
    explicit Painter(IndexedImage& image) : m_image(image) {}

    void Plot(int x, int y, Ink ink)
    {
        if (x >= 0 && y >= 0 && x < m_image.width && y < m_image.height)
            m_image.pixels[static_cast<std::size_t>(y * m_image.width + x)] = ink;
    }

    void FillRect(int left, int top, int right, int bottom, Ink ink)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                Plot(x, y, ink);
    }

    // Every pixel whose squared distance from the centre lies in (inner, outer].
    void FillAnnulus(int innerSquared, int outerSquared, Ink ink)
    {
        for (int y = 0; y < m_image.height; ++y)
            for (int x = 0; x < m_image.width; ++x) {
                const int d = (x - kCx) * (x - kCx) + (y - kCy) * (y - kCy);
                if (d > innerSquared && d <= outerSquared)
                    Plot(x, y, ink);
            }
    }

    // A one-pixel circle by the midpoint method.
    void Circle(int radius, Ink ink)
    {
        int x = radius;
        int y = 0;
        int error = 1 - radius;
        while (x >= y) {
            PlotOctants(x, y, ink);
            ++y;
            if (error < 0) {
                error += 2 * y + 1;
            } else {
                --x;
                error += 2 * (y - x) + 1;
            }
        }
    }

    // A dashed line from near the centre outwards at step * 30 degrees.
    void Spoke(int step, Ink ink)
    {
        const long s = SinMillionths(step);
        const long c = CosMillionths(step);
        for (int t = kSpokeStart; t <= kSpokeLength; ++t)
            if ((t - kSpokeStart) % (kDashOn + kDashOff) < kDashOn)
                Plot(kCx + ScaleRound(t, s), kCy - ScaleRound(t, c), ink);
    }

    // A label in white with its top-left corner at `corner`.
    void Text(int value, Pixel corner)
    {
        for (const Pixel& pixel : LabelPixels(value))
            Plot(corner.x + pixel.x, corner.y + pixel.y, kWhiteInk);
    }

    // True when every lit pixel of the label at `corner`, and every pixel
    // around it, is still black: the label would touch no line.
    bool StandsClear(const std::vector<Pixel>& lit, Pixel corner) const
    {
        for (const Pixel& pixel : lit)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (!IsBlack(corner.x + pixel.x + dx, corner.y + pixel.y + dy))
                        return false;
        return true;
    }

private:
    void PlotOctants(int x, int y, Ink ink)
    {
        for (const int sx : {-1, 1})
            for (const int sy : {-1, 1}) {
                Plot(kCx + sx * x, kCy + sy * y, ink);
                Plot(kCx + sx * y, kCy + sy * x, ink);
            }
    }

    bool IsBlack(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_image.width && y < m_image.height && m_image.At(x, y) == kBlackInk;
    }

    IndexedImage& m_image;
};

void DrawDisc(Painter& painter)
{
    const int rimInner = SkyPictureRenderer::kDiscRadius - kRimWidth;
    painter.FillAnnulus(-1, rimInner * rimInner, kBlackInk);
    painter.FillAnnulus(rimInner * rimInner,
                        SkyPictureRenderer::kDiscRadius * SkyPictureRenderer::kDiscRadius, kRimInk);
}

void DrawGrid(Painter& painter)
{
    for (const Ring& ring : kRings)
        painter.Circle(ring.radius, kGreyInk);
    for (int step = 0; step < 12; ++step)
        painter.Spoke(step, kGreyInk);
    painter.FillAnnulus(-1, kDotRadiusSquared, kGreyInk);
}

// Elevation labels sit just east of the north radius, inside their circle,
// on a black box one pixel wider than the text that cuts the radii beneath.
void DrawElevationLabels(Painter& painter)
{
    for (const Ring& ring : kRings) {
        const Pixel corner{kCx + 3, kCy - ring.radius + 2};
        painter.FillRect(corner.x - 1, corner.y - 1, corner.x + LabelWidth(ring.elevation),
                         corner.y + kGlyphHeight, kBlackInk);
        painter.Text(ring.elevation, corner);
    }
}

// The top-left corner of the azimuth label at step * 30 degrees. Its place
// is centred on the radius, midway between the outer circle and the rim;
// where the label would touch either, it moves to the nearest corner within
// kLabelSearch pixels at which it stands clear.
Pixel PlaceAzimuthLabel(const Painter& painter, int step, int value)
{
    const int midway = (kRings.back().radius + SkyPictureRenderer::kDiscRadius - kRimWidth) / 2;
    const Pixel ideal{kCx + ScaleRound(midway, SinMillionths(step)) - LabelWidth(value) / 2,
                      kCy - ScaleRound(midway, CosMillionths(step)) - kGlyphHeight / 2};
    const std::vector<Pixel> lit = LabelPixels(value);
    Pixel best = ideal;
    int bestDistance = -1;
    for (int dy = -kLabelSearch; dy <= kLabelSearch; ++dy)
        for (int dx = -kLabelSearch; dx <= kLabelSearch; ++dx) {
            const Pixel corner{ideal.x + dx, ideal.y + dy};
            const int distance = dx * dx + dy * dy;
            if ((bestDistance < 0 || distance < bestDistance) && painter.StandsClear(lit, corner)) {
                best = corner;
                bestDistance = distance;
            }
        }
    return best;
}

// Azimuth labels stand beyond the outer ends of the radii; north reads 360.
void DrawAzimuthLabels(Painter& painter)
{
    for (int step = 0; step < 12; ++step) {
        const int value = step == 0 ? 360 : step * 30;
        painter.Text(value, PlaceAzimuthLabel(painter, step, value));
    }
}

} // namespace

IndexedImage SkyPictureRenderer::Render()
{
    IndexedImage image;
    image.width = kSize;
    image.height = kSize;
    image.palette = {kCream, kBlack, kGrey, kWhite, kRimGrey};
    image.pixels.assign(static_cast<std::size_t>(kSize * kSize), kCreamInk);

    Painter painter(image);
    DrawDisc(painter);
    DrawGrid(painter);
    DrawElevationLabels(painter);
    DrawAzimuthLabels(painter);
    return image;
}

std::vector<unsigned char> SkyPictureRenderer::RenderBmp()
{
    return BmpEncoder::Encode(Render());
}

} // namespace vantrel
