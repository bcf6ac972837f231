#pragma once
// Writes pictures as one Windows icon file (.ico), the form that a
// program's icon resource is compiled from: the directory of its sizes,
// then each picture as a 32-bit bitmap with straight alpha, its rows from
// the bottom up, followed by the mask that older desktops draw it with.
#include "res/RgbaImage.h"

#include <vector>

namespace vantrel {

class IconEncoder {
public:
    // Square pictures of 1 to 256 pixels, in the order given.
    static std::vector<unsigned char> Encode(const std::vector<RgbaImage>& images);
};

} // namespace vantrel
