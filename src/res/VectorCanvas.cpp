#include "res/VectorCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel {
namespace {

using Point = VectorPath::Point;

// Lines down each pixel at which a shape's edges are found; across, a
// pixel's covered share is measured exactly.
constexpr int kSubRows = 16;

// An edge of a figure, from its upper end down, and whether it runs down
// (+1) or up (-1) as drawn: the non-zero rule counts these.
struct Edge {
    Point top;
    Point bottom;
    int winding;
};

struct Crossing {
    double x;
    int winding;
};

std::vector<Edge> EdgesOf(const std::vector<std::vector<Point>>& polygons)
{
    std::vector<Edge> edges;
    for (const auto& polygon : polygons) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Point from = polygon[i];
            const Point to = polygon[(i + 1) % polygon.size()];
            if (from.y < to.y)
                edges.push_back({from, to, 1});
            else if (to.y < from.y)
                edges.push_back({to, from, -1});
        }
    }
    return edges;
}

// Adds to `row` the share of each pixel that [from, to) covers on one of
// its lines.
void AddSpan(double* row, int side, double from, double to)
{
    constexpr double kWeight = 1.0 / kSubRows;
    from = std::clamp(from, 0.0, static_cast<double>(side));
    to = std::clamp(to, 0.0, static_cast<double>(side));
    if (to <= from)
        return;
    const int first = static_cast<int>(from);
    const int last = std::min(side - 1, static_cast<int>(to));
    if (first == last) {
        row[first] += (to - from) * kWeight;
        return;
    }
    row[first] += (first + 1 - from) * kWeight;
    for (int x = first + 1; x < last; ++x)
        row[x] += kWeight;
    row[last] += (to - last) * kWeight;
}

// Fills, along one line, where the edges crossed so far wind round a
// non-zero number of times.
void AddSpans(double* row, int side, std::vector<Crossing>& crossings)
{
    std::sort(crossings.begin(), crossings.end(), [](Crossing a, Crossing b) { return a.x < b.x; });
    int winding = 0;
    double start = 0;
    for (const Crossing crossing : crossings) {
        const int before = winding;
        winding += crossing.winding;
        if (before == 0 && winding != 0)
            start = crossing.x;
        else if (before != 0 && winding == 0)
            AddSpan(row, side, start, crossing.x);
    }
}

// The share of each pixel, row by row, that the polygons cover together.
std::vector<double> Coverage(const std::vector<std::vector<Point>>& polygons, int side)
{
    std::vector<double> coverage(static_cast<std::size_t>(side) * side, 0.0);
    const std::vector<Edge> edges = EdgesOf(polygons);
    if (edges.empty())
        return coverage;
    double top = edges.front().top.y;
    double bottom = edges.front().bottom.y;
    for (const Edge& edge : edges) {
        top = std::min(top, edge.top.y);
        bottom = std::max(bottom, edge.bottom.y);
    }
    const int firstRow = std::max(0, static_cast<int>(std::floor(top)));
    const int endRow = std::min(side, static_cast<int>(std::ceil(bottom)));
    std::vector<Crossing> crossings;
    for (int row = firstRow; row < endRow; ++row) {
        for (int line = 0; line < kSubRows; ++line) {
            const double y = row + (line + 0.5) / kSubRows;
            crossings.clear();
            for (const Edge& edge : edges) {
                if (edge.top.y <= y && y < edge.bottom.y) {
                    const double t = (y - edge.top.y) / (edge.bottom.y - edge.top.y);
                    crossings.push_back({edge.top.x + t * (edge.bottom.x - edge.top.x), edge.winding});
                }
            }
            AddSpans(&coverage[static_cast<std::size_t>(row) * side], side, crossings);
        }
    }
    return coverage;
}

std::uint8_t ToByte(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

Point VectorCanvas::Transform::Map(Point point) const
{
    return {a * point.x + c * point.y + e, b * point.x + d * point.y + f};
}

VectorCanvas::VectorCanvas(int side, double grid)
    : m_side(std::max(0, side)), m_pixels(static_cast<std::size_t>(m_side) * m_side)
{
    const double scale = side / grid;
    m_transform.a = scale;
    m_transform.d = scale;
}

void VectorCanvas::Translate(double dx, double dy)
{
    const Point moved = m_transform.Map({dx, dy});
    m_transform.e = moved.x;
    m_transform.f = moved.y;
}

void VectorCanvas::Rotate(double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const Transform was = m_transform;
    m_transform.a = was.a * cosine + was.c * sine;
    m_transform.b = was.b * cosine + was.d * sine;
    m_transform.c = was.c * cosine - was.a * sine;
    m_transform.d = was.d * cosine - was.b * sine;
}

void VectorCanvas::Save()
{
    m_saved.push_back(m_transform);
}

void VectorCanvas::Restore()
{
    if (m_saved.empty())
        return;
    m_transform = m_saved.back();
    m_saved.pop_back();
}

void VectorCanvas::Fill(const VectorPath& path, COLORREF colour)
{
    std::vector<std::vector<Point>> polygons;
    for (const VectorPath::Figure& figure : path.Figures()) {
        std::vector<Point>& polygon = polygons.emplace_back();
        for (const Point point : figure.points)
            polygon.push_back(m_transform.Map(point));
    }
    Paint(Coverage(polygons, m_side), colour);
}

void VectorCanvas::Stroke(const VectorPath& path, const Pen& pen)
{
    Fill(path.Stroked(pen.width, pen.cap, pen.join), pen.colour);
}

void VectorCanvas::Draw(const VectorPath& path, COLORREF fill, const Pen& pen)
{
    Fill(path, fill);
    Stroke(path, pen);
}

// Lays the colour over each pixel as opaque as the share covered.
void VectorCanvas::Paint(const std::vector<double>& coverage, COLORREF colour)
{
    for (std::size_t i = 0; i < m_pixels.size(); ++i) {
        const double opacity = std::min(1.0, coverage[i]);
        if (opacity <= 0)
            continue;
        Premultiplied& pixel = m_pixels[i];
        const double kept = 1 - opacity;
        pixel.red = GetRValue(colour) * opacity + pixel.red * kept;
        pixel.green = GetGValue(colour) * opacity + pixel.green * kept;
        pixel.blue = GetBValue(colour) * opacity + pixel.blue * kept;
        pixel.alpha = opacity + pixel.alpha * kept;
    }
}

RgbaImage VectorCanvas::Image() const
{
    RgbaImage image;
    image.width = m_side;
    image.height = m_side;
    image.bytes.assign(m_pixels.size() * RgbaImage::kBytesPerPixel, 0);
    for (std::size_t i = 0; i < m_pixels.size(); ++i) {
        const Premultiplied& pixel = m_pixels[i];
        const std::uint8_t alpha = ToByte(pixel.alpha * 255);
        if (alpha == 0)
            continue;
        std::uint8_t* out = &image.bytes[i * RgbaImage::kBytesPerPixel];
        out[0] = ToByte(pixel.red / pixel.alpha);
        out[1] = ToByte(pixel.green / pixel.alpha);
        out[2] = ToByte(pixel.blue / pixel.alpha);
        out[3] = alpha;
    }
    return image;
}

} // namespace vantrel
