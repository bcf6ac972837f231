#include "res/SkyPicture.h"

std::span<const unsigned char> SkyPictureBmp()
{
    return {};
}
