#include "res/ArtworkRenderer.h"

#include "res/VectorCanvas.h"
#include "res/resource.h"

namespace vantrel {
namespace {

VectorPath Line(VectorPath::Point from, VectorPath::Point to)
{
    return VectorPath().MoveTo(from).LineTo(to);
}

void SolarPanel(VectorCanvas& canvas, double left, double top, double width, double height)
{
    canvas.Draw(VectorPath().AddRect(left, top, width, height), RGB(40, 90, 190), {RGB(20, 40, 90), 1.5});
    // Cells: two lines across the wing's length, one along it.
    VectorPath cells;
    for (int i = 1; i < 3; ++i) {
        const double x = left + width * i / 3.0;
        cells.MoveTo({x, top}).LineTo({x, top + height});
    }
    const double y = top + height / 2;
    cells.MoveTo({left, y}).LineTo({left + width, y});
    canvas.Stroke(cells, {RGB(150, 190, 255), 1.0});
}

// A satellite with two solar wings above a receiver dish that picks up its
// signal: what the station listens to.
void DrawSatellite(VectorCanvas& canvas)
{
    canvas.Save();
    canvas.Translate(34, 24);
    canvas.Rotate(-30);
    canvas.Stroke(Line({-22, 0}, {22, 0}), {RGB(90, 90, 90), 2});
    SolarPanel(canvas, -30, -7, 16, 14);
    SolarPanel(canvas, 14, -7, 16, 14);
    canvas.Draw(VectorPath().AddRect(-8, -8, 16, 16, 2), RGB(235, 190, 60), {RGB(80, 60, 0), 1.5});
    canvas.Restore();

    // Signal waves from the satellite down to the dish.
    VectorPath waves;
    for (int i = 0; i < 2; ++i)
        waves.AddArc({22, 44}, 6 + 6 * i, 60, 60);
    canvas.Stroke(waves, {RGB(0, 170, 0), 3, LineCap::Round});

    // The receiver dish, a curve closed by its rim, on its foot.
    const Pen dishPen{RGB(60, 60, 60), 2};
    canvas.Draw(VectorPath().MoveTo({2, 44}).QuadTo({10, 62}, {28, 58}).Close(), RGB(220, 220, 225), dishPen);
    canvas.Stroke(Line({16, 54}, {14, 63}), dishPen);
    canvas.Stroke(Line({8, 63}, {22, 63}), dishPen);
}

// Eight teeth about a wheel with a light hole.
void DrawGear(VectorCanvas& canvas)
{
    constexpr COLORREF kSteel = RGB(110, 110, 120);
    canvas.Translate(32, 32);
    for (int tooth = 0; tooth < 8; ++tooth) {
        canvas.Fill(VectorPath().AddRect(-5, -28, 10, 12), kSteel);
        canvas.Rotate(45);
    }
    const Pen rim{RGB(60, 60, 70), 2};
    canvas.Draw(VectorPath().AddCircle({0, 0}, 19), kSteel, rim);
    canvas.Draw(VectorPath().AddCircle({0, 0}, 7), RGB(240, 240, 240), rim);
}

void DrawPlay(VectorCanvas& canvas)
{
    canvas.Draw(VectorPath().AddPolygon({{16, 8}, {56, 32}, {16, 56}}), RGB(40, 180, 40),
                {RGB(0, 110, 0), 2.5, LineCap::Round, LineJoin::Round});
}

void DrawStop(VectorCanvas& canvas)
{
    canvas.Draw(VectorPath().AddRect(12, 12, 40, 40, 4), RGB(215, 40, 40), {RGB(130, 0, 0), 2.5});
}

// The drawings in the order of ArtworkRenderer::Picture.
constexpr std::array<void (*)(VectorCanvas&), 4> kDrawings{DrawSatellite, DrawGear, DrawPlay, DrawStop};

} // namespace

RgbaImage ArtworkRenderer::Render(Picture picture, int side)
{
    VectorCanvas canvas(side, kGrid);
    kDrawings[static_cast<std::size_t>(picture)](canvas);
    return canvas.Image();
}

std::optional<ArtworkRenderer::Picture> ArtworkRenderer::ToolBarPicture(int command)
{
    switch (command) {
    case ID_TOOLBAR_SETUP:
        return Picture::Setup;
    case ID_TOOLBAR_RUN:
        return Picture::Run;
    case ID_TOOLBAR_STOP:
        return Picture::Stop;
    default:
        return std::nullopt;
    }
}

} // namespace vantrel
