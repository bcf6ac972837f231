#include "res/BmpEncoder.h"

#include "res/LittleEndian.h"

#include <cstdint>

namespace vantrel {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// 72 dots per inch, the usual resolution of screen bitmaps.
constexpr std::uint32_t kPixelsPerMetre = 2835;

std::uint32_t RowStride(int width)
{
    return (static_cast<std::uint32_t>(width) + 3u) & ~3u;
}

void PutHeaders(std::vector<unsigned char>& out, const IndexedImage& image, std::uint32_t pixelOffset,
                std::uint32_t imageSize)
{
    const auto colours = static_cast<std::uint32_t>(image.palette.size());
    out.push_back('B');
    out.push_back('M');
    PutLittleEndian32(out, pixelOffset + imageSize);
    PutLittleEndian32(out, 0);
    PutLittleEndian32(out, pixelOffset);

    PutLittleEndian32(out, kInfoHeaderSize);
    PutLittleEndian32(out, static_cast<std::uint32_t>(image.width));
    // A positive height marks the rows as stored from the bottom up.
    PutLittleEndian32(out, static_cast<std::uint32_t>(image.height));
    PutLittleEndian16(out, 1);
    PutLittleEndian16(out, 8);
    PutLittleEndian32(out, 0);
    PutLittleEndian32(out, imageSize);
    PutLittleEndian32(out, kPixelsPerMetre);
    PutLittleEndian32(out, kPixelsPerMetre);
    PutLittleEndian32(out, colours);
    PutLittleEndian32(out, colours);
}

void PutPalette(std::vector<unsigned char>& out, const IndexedImage& image)
{
    for (const COLORREF colour : image.palette) {
        out.push_back(static_cast<unsigned char>(GetBValue(colour)));
        out.push_back(static_cast<unsigned char>(GetGValue(colour)));
        out.push_back(static_cast<unsigned char>(GetRValue(colour)));
        out.push_back(0);
    }
}

void PutRows(std::vector<unsigned char>& out, const IndexedImage& image, std::uint32_t stride)
{
    const std::uint32_t padding = stride - static_cast<std::uint32_t>(image.width);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x)
            out.push_back(image.At(x, y));
        out.insert(out.end(), padding, 0);
    }
}

} // namespace

std::vector<unsigned char> BmpEncoder::Encode(const IndexedImage& image)
{
    const std::uint32_t stride = RowStride(image.width);
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(image.height);
    const std::uint32_t pixelOffset =
        kFileHeaderSize + kInfoHeaderSize + 4u * static_cast<std::uint32_t>(image.palette.size());

    std::vector<unsigned char> out;
    out.reserve(pixelOffset + imageSize);
    PutHeaders(out, image, pixelOffset, imageSize);
    PutPalette(out, image);
    PutRows(out, image, stride);
    return out;
}

} // namespace vantrel
