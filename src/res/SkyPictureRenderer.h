#pragma once
// Draws the sky picture, bitmap resource 160: a black disc on a cream field
// with a grey rim, elevation circles every 15 degrees, dashed azimuth radii
// every 30 degrees (north up, east right), a centre dot and white degree
// labels. Integer arithmetic only, so every build draws the same pixels.
#include "res/IndexedImage.h"

#include <vector>

namespace vantrel {

class SkyPictureRenderer {
public:
    static constexpr int kSize = 280;
    static constexpr int kCentreX = 140;
    static constexpr int kCentreY = 139;
    static constexpr int kDiscRadius = 138;

    static constexpr COLORREF kCream = RGB(255, 251, 240);
    static constexpr COLORREF kBlack = RGB(0, 0, 0);
    static constexpr COLORREF kGrey = RGB(128, 128, 128);
    static constexpr COLORREF kWhite = RGB(255, 255, 255);
    static constexpr COLORREF kRimGrey = RGB(160, 160, 160);

    static IndexedImage Render();
    // The picture as the bytes of a BMP file, 8 bits per pixel with a palette.
    static std::vector<unsigned char> RenderBmp();
};

} // namespace vantrel
