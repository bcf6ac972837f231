#pragma once
// The drawing surface that owner-drawn controls paint on, backed by a
// QPainter. Coordinates are client pixels; shapes are drawn without
// anti-aliasing so that they cover the pixels the classic drawing calls do.
#include "framework/ICanvas.h"

class QPainter;

class QtCanvas : public ICanvas {
public:
    explicit QtCanvas(QPainter& painter);

    void DrawBitmap(int resourceId, int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline) override;
    void TextOut(int x, int y, const std::string& text, COLORREF colour) override;

private:
    QPainter& m_painter;
};
