#pragma once
// A logical drawing surface in client pixels. Controls that draw themselves
// (the sky view) paint through it; the Qt host and the tests provide one.
#include "framework/WinTypes.h"

#include <string>

namespace vantrel {

class ICanvas {
public:
    virtual ~ICanvas() = default;
    // Copies bitmap resource `resourceId` with its top-left corner at (x, y).
    virtual void DrawBitmap(int resourceId, int x, int y) = 0;
    // Fills the ellipse bounded by (left, top)-(right, bottom) with `fill`
    // and outlines it with a one-pixel `outline` pen.
    virtual void Ellipse(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline) = 0;
    // Draws `text` with its top-left corner at (x, y), transparent background.
    virtual void TextOut(int x, int y, const std::string& text, COLORREF colour) = 0;
};

} // namespace vantrel
