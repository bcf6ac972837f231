#pragma once
// The program's pictures, drawn with GDI as the Qt host draws its own: the
// tool bar's gear for Setup, green triangle for Run and red square for Stop,
// each 32 x 32 pixels on a transparent ground; and the program's icon, a
// satellite above a receiver dish, at any size the system asks for.
#include "hosts/win32/WindowsApi.h"

// Draws the picture of tool-bar `command` into `images` (32 x 32, masked);
// its index there, or I_IMAGENONE for a command without a picture.
int AddToolBarPicture(HIMAGELIST images, int command);

// The program's icon, `side` pixels square, with an alpha channel whose
// edges are smoothed; null when GDI could not make it. The caller destroys
// it (DestroyIcon).
HICON MakeProgramIcon(int side);
