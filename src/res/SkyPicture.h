#pragma once
// The sky picture, bitmap resource 160: a 280 x 280 image, 8 bits per pixel
// with a palette, as the bytes of a BMP file.
#include <span>

namespace vantrel {

std::span<const unsigned char> SkyPictureBmp();

} // namespace vantrel
