#include "BmpTestReader.h"
#include "res/BmpEncoder.h"

#include <gtest/gtest.h>

using vantrel::BmpEncoder;
using vantrel::IndexedImage;

// An odd width needs padded rows; the sky picture's 280 does not.
TEST(BmpEncoder, RowsArePaddedToFourBytesAndStoredBottomUp)
{
    IndexedImage image;
    image.width = 3;
    image.height = 2;
    image.palette = {RGB(1, 2, 3), RGB(200, 100, 50)};
    image.pixels = {0, 1, 0, 1, 1, 0};

    const std::vector<unsigned char> bytes = BmpEncoder::Encode(image);
    const BmpTestReader bmp(bytes);
    ASSERT_EQ(bytes.size(), 54u + 2 * 4 + 2 * 4);
    EXPECT_EQ(bmp.PixelOffset(), 62u);
    EXPECT_EQ(bmp.U32(34), 8u) << "image size counts the padding";
    EXPECT_EQ(bmp.U32(46), 2u) << "colours used";
    const std::vector<unsigned char> rows(bytes.begin() + 62, bytes.end());
    EXPECT_EQ(rows, (std::vector<unsigned char>{1, 1, 0, 0, 0, 1, 0, 0}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(bmp.Pixel(x, y), image.ColourAt(x, y));
        }
}
