#pragma once
// The station's pictures, drawn rather than loaded from files: the program
// icon (resource 128) and the buttons of the tool bar (resource 135).
#include <QIcon>

QIcon ProgramIcon();
// The 32 x 32 picture of a tool-bar command; an empty icon for a command
// that has no picture.
QIcon ToolBarIcon(int command);
