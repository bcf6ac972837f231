#pragma once
// The station's pictures (res/ArtworkRenderer) as Windows shows them: the
// tool bar's buttons in its image list and the program's icon, both with
// the alpha channel the pictures are drawn with.
#include "hosts/win32/WindowsApi.h"

namespace vantrel {

// Adds the 32 x 32 picture of tool-bar `command` to `images` (32-bit with
// alpha and a mask); its index there, or I_IMAGENONE for a command without
// a picture.
int AddToolBarPicture(HIMAGELIST images, int command);

// The program's icon, `side` pixels square, with an alpha channel whose
// edges are smoothed; null when GDI could not make it. The caller destroys
// it (DestroyIcon).
HICON MakeProgramIcon(int side);

} // namespace vantrel
