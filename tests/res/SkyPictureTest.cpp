#include "BmpTestReader.h"
#include "res/SkyPicture.h"
#include "res/SkyPictureRenderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using vantrel::IndexedImage;
using vantrel::SkyPictureBmp;
using vantrel::SkyPictureRenderer;

namespace {

const std::string kCommittedPicture = std::string(VANTREL_SOURCE_DIR) + "/src/res/sky160.bmp";

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> Embedded()
{
    const auto bytes = SkyPictureBmp();
    return {bytes.begin(), bytes.end()};
}

constexpr COLORREF kCream = RGB(255, 251, 240);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRim = SkyPictureRenderer::kRimGrey;

} // namespace

TEST(SkyPicture, RendererOutputIsTheCommittedFileByteForByte)
{
    const std::vector<unsigned char> committed = ReadFile(kCommittedPicture);
    ASSERT_FALSE(committed.empty()) << kCommittedPicture;
    EXPECT_TRUE(SkyPictureRenderer::RenderBmp() == committed)
        << "the renderer and src/res/sky160.bmp differ; run vantrel-skypic src/res/sky160.bmp";
}

TEST(SkyPicture, LibraryHoldsTheCommittedFile)
{
    EXPECT_TRUE(Embedded() == ReadFile(kCommittedPicture));
}

TEST(SkyPicture, HeaderDescribesA280Square8BitPaletteImageStoredBottomUp)
{
    const std::vector<unsigned char> bytes = Embedded();
    ASSERT_GE(bytes.size(), 54u);
    const BmpTestReader bmp(bytes);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bmp.U32(2), bytes.size());
    EXPECT_EQ(bmp.U32(14), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(bmp.Width(), 280);
    EXPECT_EQ(bmp.Height(), 280) << "positive: bottom-up rows";
    EXPECT_EQ(bmp.U16(26), 1u) << "planes";
    EXPECT_EQ(bmp.U16(28), 8u) << "bits per pixel";
    EXPECT_EQ(bmp.U32(30), 0u) << "uncompressed";
    const std::uint32_t colours = bmp.U32(46);
    EXPECT_GE(colours, 5u);
    EXPECT_LE(colours, 256u);
    EXPECT_EQ(bmp.PixelOffset(), 54 + 4 * colours);
    EXPECT_EQ(bytes.size(), bmp.PixelOffset() + 280u * 280u);
}

TEST(SkyPicture, PixelsShowFieldRimDiscGridAndLabels)
{
    struct Case {
        const char* name;
        int x;
        int y;
        COLORREF colour;
    };
    // The disc is centred at (140, 139) with radius 138: its top row is 1,
    // its bottom row 277, so an upside-down image fails the rim rows.
    const Case cases[] = {
        {"field top-left corner", 0, 0, kCream},
        {"field bottom-right corner", 279, 279, kCream},
        {"outside the rim above north", 140, 0, kCream},
        {"outside the rim below south", 140, 278, kCream},
        {"outside the rim east", 279, 139, kCream},
        {"rim at north", 140, 1, kRim},
        {"rim at south", 140, 277, kRim},
        {"rim at east", 278, 139, kRim},
        {"centre region between the radii", 150, 150, kBlack},
        {"centre dot", 140, 139, kGrey},
        {"circle of radius 46 away from the radii", 172, 172, kGrey},
        {"east radius between circles", 170, 139, kGrey},
        {"75 label top of the 7", 143, 118, kWhite},
    };
    const std::vector<unsigned char> bytes = Embedded();
    ASSERT_GT(bytes.size(), 54u);
    const BmpTestReader bmp(bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bmp.Pixel(c.x, c.y), c.colour);
    }
}

// A white pixel next to a grey one would make a label run into a line or
// the rim; labels must stand on black.
TEST(SkyPicture, LabelsTouchNoLineAndNotTheRim)
{
    const IndexedImage image = SkyPictureRenderer::Render();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (image.ColourAt(x, y) != kWhite)
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx < 0 || y + dy < 0 || x + dx >= image.width || y + dy >= image.height)
                        continue;
                    const COLORREF next = image.ColourAt(x + dx, y + dy);
                    EXPECT_TRUE(next == kWhite || next == kBlack) << "white pixel at " << x << "," << y;
                }
        }
}
