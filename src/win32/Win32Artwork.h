#pragma once
// The tool bar's pictures, drawn with GDI as the Qt host draws its own: a
// gear for Setup, a green triangle for Run, a red square for Stop, each
// 32 x 32 pixels on a transparent ground.
#include "win32/WindowsApi.h"

// Draws the picture of tool-bar `command` into `images` (32 x 32, masked);
// its index there, or I_IMAGENONE for a command without a picture.
int AddToolBarPicture(HIMAGELIST images, int command);
