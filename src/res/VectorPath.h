#pragma once
// The outline of a shape as straight-edged figures, curves already divided
// into short segments: what VectorCanvas fills or strokes. Angles are in
// degrees counter-clockwise on the screen (y grows downwards), as Qt's.
#include <vector>

namespace vantrel {

enum class LineCap { Flat, Square, Round };
enum class LineJoin { Bevel, Round };

class VectorPath {
public:
    struct Point {
        double x = 0;
        double y = 0;
    };
    struct Figure {
        std::vector<Point> points;
        bool closed = false;
    };

    VectorPath& MoveTo(Point to);
    VectorPath& LineTo(Point to);
    VectorPath& QuadTo(Point control, Point to);
    VectorPath& Close();

    // A closed figure through `points`.
    VectorPath& AddPolygon(const std::vector<Point>& points);

    // A rectangle whose corners are rounded by `radius` (0: square corners).
    VectorPath& AddRect(double left, double top, double width, double height, double radius = 0);
    VectorPath& AddCircle(Point centre, double radius);
    // An open arc of `spanDegrees` from `startDegrees`, 0 pointing right.
    VectorPath& AddArc(Point centre, double radius, double startDegrees, double spanDegrees);

    // The area a pen `width` wide covers when it traces this path, as
    // figures that all turn the same way, so that where they overlap a
    // non-zero fill paints once.
    VectorPath Stroked(double width, LineCap cap, LineJoin join) const;

    const std::vector<Figure>& Figures() const { return m_figures; }

private:
    Figure& Current();

    std::vector<Figure> m_figures;
};

} // namespace vantrel
