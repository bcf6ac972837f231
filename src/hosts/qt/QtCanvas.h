#pragma once
// The drawing surface that owner-drawn controls paint on, backed by a
// QPainter. Coordinates are logical client pixels, mapped by the painter's
// transform; shapes are drawn without anti-aliasing so that, unscaled, they
// cover the pixels the classic drawing calls do.
#include "framework/ICanvas.h"

#include <QList>
#include <QPointF>

class QPainter;

namespace vantrel {

class QtCanvas : public ICanvas {
public:
    explicit QtCanvas(QPainter& painter);

    void DrawBitmap(int resourceId, int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline) override;
    void TextOut(int x, int y, const std::string& text, COLORREF colour) override;

    // The centres of the ellipses drawn so far, through the painter's
    // transform: where they landed on the painted device.
    const QList<QPointF>& EllipseCentres() const { return m_centres; }

private:
    QPainter& m_painter;
    QList<QPointF> m_centres;
};

} // namespace vantrel
