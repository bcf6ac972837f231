#pragma once
// Draws the station's pictures, once for every host: the program icon
// (resource 128), a satellite with solar wings above a receiver dish with
// signal arcs, and the tool bar's buttons (resource 135), a gear for Setup,
// a green play triangle for Run and a red rounded square for Stop. Each is
// drawn on a 64 x 64 grid and comes out smoothed at any size, in RGBA with
// straight alpha on a transparent ground.
#include "res/RgbaImage.h"

#include <array>
#include <optional>

namespace vantrel {

class ArtworkRenderer {
public:
    enum class Picture { ProgramIcon, Setup, Run, Stop };

    static constexpr double kGrid = 64;
    // The sizes an icon of the program carries for the desktop to choose
    // from, and the side of a tool-bar picture.
    static constexpr std::array<int, 5> kProgramIconSides{16, 24, 32, 48, 64};
    static constexpr int kToolBarSide = 32;

    // `picture` drawn `side` pixels square.
    static RgbaImage Render(Picture picture, int side);
    // The picture of tool-bar `command`; none for a command without one.
    static std::optional<Picture> ToolBarPicture(int command);
};

} // namespace vantrel
