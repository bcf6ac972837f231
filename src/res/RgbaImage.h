#pragma once
// A picture of red, green, blue and alpha bytes, four per pixel, rows from
// the top. The alpha is straight: a pixel's colour is not multiplied by it.
#include <cstdint>
#include <vector>

namespace vantrel {

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};

struct RgbaImage {
    static constexpr int kBytesPerPixel = 4;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    Rgba At(int x, int y) const
    {
        const auto at = static_cast<std::size_t>((y * width + x) * kBytesPerPixel);
        return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }
};

} // namespace vantrel
