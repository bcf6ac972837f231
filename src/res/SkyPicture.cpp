#include "res/SkyPicture.h"

#include <cstddef>

// The bytes of sky160.bmp, compiled in from a source that the build
// generates from the file (EmbedBinary.cmake).
extern const unsigned char kSky160Bmp[];
extern const std::size_t kSky160BmpSize;

namespace vantrel {

std::span<const unsigned char> SkyPictureBmp()
{
    return {kSky160Bmp, kSky160BmpSize};
}

} // namespace vantrel
