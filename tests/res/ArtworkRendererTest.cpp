#include "res/ArtworkRenderer.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantrel::ArtworkRenderer;
using vantrel::Rgba;
using vantrel::RgbaImage;
using Picture = ArtworkRenderer::Picture;

// A place well inside one part of a picture, and the part's colour there.
struct Part {
    const char* name;
    double x; // on the 64 grid
    double y;
    Rgba colour;
    int fromSide = 16; // a thin part fills whole pixels only from this size
};

struct Case {
    Picture picture;
    const char* name;
    std::vector<Part> parts;
};

const Case kCases[] = {
    {Picture::ProgramIcon,
     "program icon",
     {{"satellite's body", 34, 24, {235, 190, 60, 255}},
      {"left wing's cell", 8.7, 34.7, {40, 90, 190, 255}, 64},
      {"dish", 13, 53, {220, 220, 225, 255}, 32}}},
    {Picture::Setup,
     "setup",
     {{"gear's hole", 32, 32, {240, 240, 240, 255}}, {"gear's wheel", 32, 19, {110, 110, 120, 255}}}},
    {Picture::Run, "run", {{"triangle's centre", 29, 32, {40, 180, 40, 255}}}},
    {Picture::Stop,
     "stop",
     {{"square's centre", 32, 32, {215, 40, 40, 255}}, {"square's corner", 17, 47, {215, 40, 40, 255}}}},
};

constexpr int kSides[] = {16, 24, 32, 48, 64, 256};

// The pixel that holds grid point (x, y) at `side` pixels.
Rgba At(const RgbaImage& image, double x, double y)
{
    const double scale = image.width / ArtworkRenderer::kGrid;
    return image.At(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

// The share of the picture's area it covers, opacity weighted.
double Coverage(const RgbaImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            sum += image.At(x, y).alpha / 255.0;
    return sum / (image.width * image.height);
}

bool PartlyOpaqueSomewhere(const RgbaImage& image)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y).alpha > 0 && image.At(x, y).alpha < 255)
                return true;
    return false;
}

std::string Describe(Rgba c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + " alpha " +
           std::to_string(c.alpha);
}

} // namespace

TEST(ArtworkRenderer, EachPictureHasItsSizeAClearGroundAndItsPartsInPlaceAtEverySize)
{
    for (const Case& c : kCases) {
        for (int side : kSides) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(side));
            const RgbaImage image = ArtworkRenderer::Render(c.picture, side);
            ASSERT_EQ(image.width, side);
            ASSERT_EQ(image.height, side);
            ASSERT_EQ(image.bytes.size(), static_cast<std::size_t>(side * side * 4));
            for (const auto& [x, y] : {std::pair{0, 0}, {side - 1, 0}, {0, side - 1}, {side - 1, side - 1}})
                EXPECT_EQ(image.At(x, y).alpha, 0) << "corner " << x << "," << y;
            for (const Part& part : c.parts) {
                if (side < part.fromSide)
                    continue;
                EXPECT_EQ(Describe(At(image, part.x, part.y)), Describe(part.colour)) << part.name;
            }
            EXPECT_TRUE(PartlyOpaqueSomewhere(image)) << "edges are not smoothed";
        }
    }
}

TEST(ArtworkRenderer, APictureCoversTheSameShareOfItsAreaSmallAndLarge)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const double small = Coverage(ArtworkRenderer::Render(c.picture, 16));
        const double large = Coverage(ArtworkRenderer::Render(c.picture, 64));
        EXPECT_GT(large, 0.2);
        EXPECT_NEAR(small, large, 0.02);
    }
}

// The stop square's outline, 2.5 wide about the square's edge at 12 on the
// grid, covers a quarter of pixel 10 at 64 pixels: that pixel is the
// outline's colour, not darkened, a quarter opaque.
TEST(ArtworkRenderer, AnEdgePixelKeepsItsColourAndIsAsOpaqueAsTheShareCovered)
{
    const Rgba edge = ArtworkRenderer::Render(Picture::Stop, 64).At(10, 32);
    EXPECT_EQ(edge.red, 130);
    EXPECT_EQ(edge.green, 0);
    EXPECT_EQ(edge.blue, 0);
    EXPECT_NEAR(edge.alpha, 64, 2);
}

TEST(ArtworkRenderer, TheToolBarsCommandsHaveTheirPicturesAndOthersNone)
{
    EXPECT_EQ(ArtworkRenderer::ToolBarPicture(ID_TOOLBAR_SETUP), Picture::Setup);
    EXPECT_EQ(ArtworkRenderer::ToolBarPicture(ID_TOOLBAR_RUN), Picture::Run);
    EXPECT_EQ(ArtworkRenderer::ToolBarPicture(ID_TOOLBAR_STOP), Picture::Stop);
    EXPECT_EQ(ArtworkRenderer::ToolBarPicture(IDM_ABOUTBOX), std::nullopt);
}
