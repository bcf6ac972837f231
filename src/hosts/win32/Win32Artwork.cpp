#include "hosts/win32/Win32Artwork.h"

#include "res/ArtworkRenderer.h"

#include <cstdint>
#include <vector>

namespace vantrel {

using vantrel::ArtworkRenderer;
using vantrel::RgbaImage;

namespace {

// The picture as a 32-bit top-down DIB section, its pixels in the
// blue-green-red-alpha order of Windows with the alpha straight, as icons
// and 32-bit image lists take it.
HBITMAP ColourBitmapOf(const RgbaImage& image)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const vantrel::Rgba pixel = image.At(x, y);
            pixels[y * image.width + x] = static_cast<std::uint32_t>(pixel.alpha) << 24 |
                                          static_cast<std::uint32_t>(pixel.red) << 16 |
                                          static_cast<std::uint32_t>(pixel.green) << 8 | pixel.blue;
        }
    }
    return bitmap;
}

// The picture's mask, for those who draw it without its alpha: the pixels
// the picture leaves clear are set.
HBITMAP MaskOf(const RgbaImage& image)
{
    // Rows of a monochrome bitmap are whole 16-bit words.
    const int rowBytes = (image.width + 15) / 16 * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(rowBytes * image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.At(x, y).alpha == 0)
                bits[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return CreateBitmap(image.width, image.height, 1, 1, bits.data());
}

} // namespace

HICON MakeProgramIcon(int side)
{
    const RgbaImage image = ArtworkRenderer::Render(ArtworkRenderer::Picture::ProgramIcon, side);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = ColourBitmapOf(image);
    info.hbmMask = MaskOf(image);
    HICON icon = info.hbmColor && info.hbmMask ? CreateIconIndirect(&info) : nullptr;
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return icon;
}

int AddToolBarPicture(HIMAGELIST images, int command)
{
    const auto picture = ArtworkRenderer::ToolBarPicture(command);
    if (!picture)
        return I_IMAGENONE;
    const RgbaImage image = ArtworkRenderer::Render(*picture, ArtworkRenderer::kToolBarSide);
    HBITMAP colour = ColourBitmapOf(image);
    HBITMAP mask = MaskOf(image);
    const int index = ImageList_Add(images, colour, mask);
    DeleteObject(mask);
    DeleteObject(colour);
    return index;
}

} // namespace vantrel
