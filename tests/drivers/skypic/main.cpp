// vantrel-skypic OUT.bmp: writes the sky picture (bitmap resource 160) as a
// BMP file. Its output is committed as src/res/sky160.bmp.
#include "res/SkyPictureRenderer.h"

#include <fstream>
#include <iostream>
#include <vector>

using vantrel::SkyPictureRenderer;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vantrel-skypic OUT.bmp\n";
        return 2;
    }
    const std::vector<unsigned char> bytes = SkyPictureRenderer::RenderBmp();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "vantrel-skypic: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
