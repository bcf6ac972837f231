#pragma once
// Writes an indexed picture as a BMP file: file header, BITMAPINFOHEADER,
// the palette, then 8-bit rows from the bottom up, each padded to 4 bytes.
#include "res/IndexedImage.h"

#include <vector>

namespace vantrel {

class BmpEncoder {
public:
    static std::vector<unsigned char> Encode(const IndexedImage& image);
};

} // namespace vantrel
