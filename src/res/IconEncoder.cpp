#include "res/IconEncoder.h"

#include "res/LittleEndian.h"

#include <cstdint>

namespace vantrel {

namespace {

constexpr std::uint32_t kDirectorySize = 6;
constexpr std::uint32_t kEntrySize = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Mask rows are whole 32-bit words of one bit per pixel.
std::uint32_t MaskStride(int width)
{
    return (static_cast<std::uint32_t>(width) + 31u) / 32u * 4u;
}

std::uint32_t PictureSize(const RgbaImage& image)
{
    const auto height = static_cast<std::uint32_t>(image.height);
    return kInfoHeaderSize + static_cast<std::uint32_t>(image.width) * height * 4u + MaskStride(image.width) * height;
}

void PutEntry(std::vector<unsigned char>& out, const RgbaImage& image, std::uint32_t offset)
{
    // A side of 256 does not fit the byte: it is written as 0.
    out.push_back(static_cast<unsigned char>(image.width & 0xFF));
    out.push_back(static_cast<unsigned char>(image.height & 0xFF));
    out.push_back(0); // no palette
    out.push_back(0);
    PutLittleEndian16(out, 1);  // planes
    PutLittleEndian16(out, 32); // bits per pixel
    PutLittleEndian32(out, PictureSize(image));
    PutLittleEndian32(out, offset);
}

void PutPicture(std::vector<unsigned char>& out, const RgbaImage& image)
{
    PutLittleEndian32(out, kInfoHeaderSize);
    PutLittleEndian32(out, static_cast<std::uint32_t>(image.width));
    // The height of the colours and the mask together.
    PutLittleEndian32(out, static_cast<std::uint32_t>(image.height) * 2u);
    PutLittleEndian16(out, 1);
    PutLittleEndian16(out, 32);
    for (int i = 0; i < 6; ++i)
        PutLittleEndian32(out, 0); // no compression, sizes and resolutions left to the reader
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba pixel = image.At(x, y);
            out.insert(out.end(), {pixel.blue, pixel.green, pixel.red, pixel.alpha});
        }
    }
    const std::uint32_t stride = MaskStride(image.width);
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<unsigned char> row(stride, 0);
        for (int x = 0; x < image.width; ++x) {
            if (image.At(x, y).alpha == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

} // namespace

std::vector<unsigned char> IconEncoder::Encode(const std::vector<RgbaImage>& images)
{
    std::vector<unsigned char> out;
    PutLittleEndian16(out, 0);
    PutLittleEndian16(out, 1); // an icon, not a cursor
    PutLittleEndian16(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = kDirectorySize + kEntrySize * static_cast<std::uint32_t>(images.size());
    for (const RgbaImage& image : images) {
        PutEntry(out, image, offset);
        offset += PictureSize(image);
    }
    for (const RgbaImage& image : images)
        PutPicture(out, image);
    return out;
}

} // namespace vantrel
