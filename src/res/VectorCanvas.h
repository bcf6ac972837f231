#pragma once
// Paints filled and outlined paths, smoothed at their edges, on a square of
// pixels that shows a square drawing grid at any size: the drawing is made
// once on its grid and comes out sharp at each size asked for. Each pixel
// is as opaque as the share of it a shape covers, measured exactly across
// and on 16 lines down the pixel. Moving and turning the grid apply to what
// is painted after them, as with QPainter.
#include "framework/WinTypes.h"
#include "res/RgbaImage.h"
#include "res/VectorPath.h"

#include <vector>

namespace vantrel {

struct Pen {
    COLORREF colour = 0;
    double width = 1;
    LineCap cap = LineCap::Square;
    LineJoin join = LineJoin::Bevel;
};

class VectorCanvas {
public:
    // A transparent canvas `side` pixels square (none when not positive)
    // that shows a `grid` x `grid` drawing.
    VectorCanvas(int side, double grid);

    void Translate(double dx, double dy);
    // Turns what follows by `degrees` clockwise on the screen, as
    // QPainter::rotate does.
    void Rotate(double degrees);
    void Save();
    void Restore();

    void Fill(const VectorPath& path, COLORREF colour);
    void Stroke(const VectorPath& path, const Pen& pen);
    // Fills the path, then strokes its outline over the filling.
    void Draw(const VectorPath& path, COLORREF fill, const Pen& pen);

    RgbaImage Image() const;

private:
    // Maps the grid to pixels: x' = a x + c y + e, y' = b x + d y + f.
    struct Transform {
        double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

        VectorPath::Point Map(VectorPath::Point point) const;
    };
    // A pixel's colour multiplied by its opacity, which lies in 0..1.
    struct Premultiplied {
        double red = 0, green = 0, blue = 0, alpha = 0;
    };

    void Paint(const std::vector<double>& coverage, COLORREF colour);

    int m_side;
    Transform m_transform;
    std::vector<Transform> m_saved;
    std::vector<Premultiplied> m_pixels;
};

} // namespace vantrel
