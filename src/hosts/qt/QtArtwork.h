#pragma once
// The station's pictures (res/ArtworkRenderer) as Qt shows them: the program
// icon (resource 128) and the buttons of the tool bar (resource 135).
#include <QIcon>
#include <QPixmap>

namespace vantrel {

QIcon ProgramIcon();
// The program icon drawn `size` pixels square, for the desktop's icon theme.
QPixmap ProgramIconPixmap(int size);
// The 32 x 32 picture of a tool-bar command; an empty icon for a command
// that has no picture.
QIcon ToolBarIcon(int command);

} // namespace vantrel
