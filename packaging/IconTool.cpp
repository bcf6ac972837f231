// vantrel-icon DIR SIZE...: draws the window's own icon into the icon theme
// layout DIR/SIZExSIZE/apps/vantrel.png, one PNG per size, at build time.
#include "hosts/qt/QtHostFactory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantrel-icon DIR SIZE...\n");
        return 2;
    }
    // Drawing needs Qt's application object but never a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    const auto host = CreateQtHost(qtArgc, argv);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const std::string side = std::to_string(size);
        const auto dir = std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
        std::filesystem::create_directories(dir);
        if (size <= 0 || !SaveProgramIcon(size, (dir / "vantrel.png").string())) {
            std::fprintf(stderr, "vantrel-icon: cannot write the %s pixel icon in %s\n", argv[i], dir.c_str());
            return 1;
        }
    }
    return 0;
}
