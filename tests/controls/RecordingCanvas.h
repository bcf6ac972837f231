#pragma once
// A canvas that writes down every drawing call as one readable line, so that
// tests compare what was drawn, and in which order, as lists of text.
#include "framework/ICanvas.h"

#include <sstream>
#include <string>
#include <vector>

class RecordingCanvas : public vantrel::ICanvas {
public:
    static std::string Colour(COLORREF c)
    {
        std::ostringstream out;
        out << GetRValue(c) << ',' << GetGValue(c) << ',' << GetBValue(c);
        return out.str();
    }

    static std::string BitmapCall(int resourceId, int x, int y)
    {
        std::ostringstream out;
        out << "bitmap " << resourceId << " at (" << x << ',' << y << ')';
        return out.str();
    }

    static std::string EllipseCall(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline)
    {
        std::ostringstream out;
        out << "ellipse (" << left << ',' << top << ")-(" << right << ',' << bottom << ") fill " << Colour(fill)
            << " outline " << Colour(outline);
        return out.str();
    }

    static std::string TextCall(int x, int y, const std::string& text, COLORREF colour)
    {
        std::ostringstream out;
        out << "text \"" << text << "\" at (" << x << ',' << y << ") in " << Colour(colour);
        return out.str();
    }

    void DrawBitmap(int resourceId, int x, int y) override { calls.push_back(BitmapCall(resourceId, x, y)); }
    void Ellipse(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline) override
    {
        calls.push_back(EllipseCall(left, top, right, bottom, fill, outline));
    }
    void TextOut(int x, int y, const std::string& text, COLORREF colour) override
    {
        calls.push_back(TextCall(x, y, text, colour));
    }

    std::vector<std::string> calls;
};
