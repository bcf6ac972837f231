// vantrel-ico FILE SIZE...: draws the program icon with the station's own
// renderer at each size and writes them as one Windows icon file, which the
// Windows build compiles into its programs. Built for the machine that
// builds, not for Windows.
#include "res/ArtworkRenderer.h"
#include "res/IconEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

using vantrel::ArtworkRenderer;
using vantrel::IconEncoder;
using vantrel::RgbaImage;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantrel-ico FILE SIZE...\n");
        return 2;
    }
    std::vector<RgbaImage> images;
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 256) {
            std::fprintf(stderr, "vantrel-ico: %s is not a side of 1 to 256 pixels\n", argv[i]);
            return 2;
        }
        images.push_back(ArtworkRenderer::Render(ArtworkRenderer::Picture::ProgramIcon, size));
    }
    const std::vector<unsigned char> bytes = IconEncoder::Encode(images);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "vantrel-ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
