#pragma once
// A picture of palette indices, one byte per pixel, rows from the top.
#include "framework/WinTypes.h"

#include <cstdint>
#include <vector>

namespace vantrel {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> palette;
    std::vector<std::uint8_t> pixels;

    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    COLORREF ColourAt(int x, int y) const { return palette[At(x, y)]; }
};

} // namespace vantrel
