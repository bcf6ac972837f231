#pragma once
// Making the Qt host without seeing Qt: the program's entry point and the
// screenshot script include only this.
#include "framework/IHost.h"

#include <memory>
#include <string>

class CDialog;

namespace vantrel {

// Creates the Qt application when there is none yet (taking the command
// line's Qt options out of argc/argv) and a host on it; the calling thread
// becomes the UI thread. Without a display (neither DISPLAY nor
// WAYLAND_DISPLAY set) and without a platform chosen in QT_QPA_PLATFORM, the
// off-screen platform is used.
std::unique_ptr<IHost> CreateQtHost(int& argc, char** argv);

// Writes the program's icon, drawn `size` pixels square, to a PNG file.
// Needs the Qt application of CreateQtHost. False when the file cannot be
// written.
bool SaveProgramIcon(int size, const std::string& pngPath);

// Writes what the window of `dlg` shows now, its client area, to a PNG file.
// `host` must be a Qt host running `dlg` modally; UI thread. False when the
// dialog has no window or the file cannot be written.
bool SaveWindowScreenshot(IHost& host, CDialog& dlg, const std::string& pngPath);

} // namespace vantrel
