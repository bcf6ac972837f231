#include "res/VectorPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel {
namespace {

using Point = VectorPath::Point;

// Segments to a whole circle, and to a quadratic curve: at the largest size
// drawn (256 pixels) a circle of the 64 grid's widest radius strays from
// its segments by about a tenth of a pixel.
constexpr int kCircleSteps = 64;
constexpr int kCurveSteps = 16;

Point operator+(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}

Point operator-(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}

Point operator*(Point a, double factor)
{
    return {a.x * factor, a.y * factor};
}

bool operator==(Point a, Point b)
{
    return a.x == b.x && a.y == b.y;
}

// The point `radius` from `centre` at `degrees`, counter-clockwise on a
// screen whose y grows downwards.
Point OnCircle(Point centre, double radius, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    return {centre.x + radius * std::cos(radians), centre.y - radius * std::sin(radians)};
}

std::vector<Point> ArcPoints(Point centre, double radius, double startDegrees, double spanDegrees)
{
    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(spanDegrees) / 360 * kCircleSteps)));
    std::vector<Point> points;
    for (int step = 0; step <= steps; ++step)
        points.push_back(OnCircle(centre, radius, startDegrees + spanDegrees * step / steps));
    return points;
}

std::vector<Point> CirclePoints(Point centre, double radius)
{
    std::vector<Point> points = ArcPoints(centre, radius, 0, 360);
    points.pop_back();
    return points;
}

// Twice the area the points enclose, its sign telling which way they turn.
double TwiceSignedArea(const std::vector<Point>& points)
{
    double sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point a = points[i];
        const Point b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// Adds the polygon turning the one way that every piece of a stroke turns.
void AddTurningOneWay(VectorPath& outline, std::vector<Point> points)
{
    if (TwiceSignedArea(points) < 0)
        std::reverse(points.begin(), points.end());
    outline.AddPolygon(points);
}

// Half a pen's width across the way from `from` to `to`, to its right on
// the screen.
Point Across(Point from, Point to, double half)
{
    const Point way = to - from;
    const double length = std::hypot(way.x, way.y);
    return Point{-way.y, way.x} * (half / length);
}

// The figure's points without repeats, which have no direction to stroke.
std::vector<Point> Distinct(const VectorPath::Figure& figure)
{
    std::vector<Point> points;
    for (const Point point : figure.points)
        if (points.empty() || !(points.back() == point))
            points.push_back(point);
    if (figure.closed && points.size() > 1 && points.back() == points.front())
        points.pop_back();
    return points;
}

void AddJoin(VectorPath& outline, Point before, Point at, Point after, double half, LineJoin join)
{
    if (join == LineJoin::Round) {
        AddTurningOneWay(outline, CirclePoints(at, half));
        return;
    }
    // The bevel fills the notch between the two segments' ends on the outer
    // side; the inner side's lies under the segments and does no harm.
    const Point first = Across(before, at, half);
    const Point second = Across(at, after, half);
    AddTurningOneWay(outline, {at, at + first, at + second});
    AddTurningOneWay(outline, {at, at - first, at - second});
}

void StrokeFigure(VectorPath& outline, const VectorPath::Figure& figure, double half, LineCap cap, LineJoin join)
{
    const std::vector<Point> points = Distinct(figure);
    const std::size_t count = points.size();
    if (count < 2)
        return;
    const std::size_t segments = figure.closed ? count : count - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        Point from = points[i];
        Point to = points[(i + 1) % count];
        const Point side = Across(from, to, half);
        if (!figure.closed && cap == LineCap::Square) {
            const Point along{side.y, -side.x};
            if (i == 0)
                from = from - along;
            if (i + 1 == segments)
                to = to + along;
        }
        AddTurningOneWay(outline, {from + side, to + side, to - side, from - side});
    }
    const std::size_t firstJoin = figure.closed ? 0 : 1;
    const std::size_t endJoin = figure.closed ? count : count - 1;
    for (std::size_t i = firstJoin; i < endJoin; ++i)
        AddJoin(outline, points[(i + count - 1) % count], points[i], points[(i + 1) % count], half, join);
    if (!figure.closed && cap == LineCap::Round) {
        AddTurningOneWay(outline, CirclePoints(points.front(), half));
        AddTurningOneWay(outline, CirclePoints(points.back(), half));
    }
}

} // namespace

VectorPath::Figure& VectorPath::Current()
{
    if (m_figures.empty() || m_figures.back().closed)
        m_figures.emplace_back();
    return m_figures.back();
}

VectorPath& VectorPath::MoveTo(Point to)
{
    m_figures.push_back({{to}, false});
    return *this;
}

VectorPath& VectorPath::LineTo(Point to)
{
    Current().points.push_back(to);
    return *this;
}

// A curve with nowhere to start from begins at its end.
VectorPath& VectorPath::QuadTo(Point control, Point to)
{
    Figure& figure = Current();
    if (figure.points.empty()) {
        figure.points.push_back(to);
        return *this;
    }
    const Point from = figure.points.back();
    for (int step = 1; step <= kCurveSteps; ++step) {
        const double t = static_cast<double>(step) / kCurveSteps;
        figure.points.push_back(from * ((1 - t) * (1 - t)) + control * (2 * (1 - t) * t) + to * (t * t));
    }
    return *this;
}

VectorPath& VectorPath::Close()
{
    if (!m_figures.empty())
        m_figures.back().closed = true;
    return *this;
}

VectorPath& VectorPath::AddPolygon(const std::vector<Point>& points)
{
    m_figures.push_back({points, true});
    return *this;
}

VectorPath& VectorPath::AddRect(double left, double top, double width, double height, double radius)
{
    // Round the corners counter-clockwise from the top right one.
    const Point centres[4] = {{left + width - radius, top + radius},
                              {left + radius, top + radius},
                              {left + radius, top + height - radius},
                              {left + width - radius, top + height - radius}};
    std::vector<Point> points;
    for (int corner = 0; corner < 4; ++corner) {
        if (radius <= 0) {
            points.push_back(centres[corner]);
            continue;
        }
        const std::vector<Point> arc = ArcPoints(centres[corner], radius, 90.0 * corner, 90);
        points.insert(points.end(), arc.begin(), arc.end());
    }
    return AddPolygon(points);
}

VectorPath& VectorPath::AddCircle(Point centre, double radius)
{
    return AddPolygon(CirclePoints(centre, radius));
}

VectorPath& VectorPath::AddArc(Point centre, double radius, double startDegrees, double spanDegrees)
{
    m_figures.push_back({ArcPoints(centre, radius, startDegrees, spanDegrees), false});
    return *this;
}

VectorPath VectorPath::Stroked(double width, LineCap cap, LineJoin join) const
{
    VectorPath outline;
    for (const Figure& figure : m_figures)
        StrokeFigure(outline, figure, width / 2, cap, join);
    return outline;
}

} // namespace vantrel
