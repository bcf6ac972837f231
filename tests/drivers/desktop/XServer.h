#pragma once
// A virtual X server of its own (Xvfb) on a free display, for one desktop
// session: the station's window is drawn there and gets its input there.
#include "platform/Process.h"

#include <memory>
#include <string>

namespace vantrel {

class XServer {
public:
    // Starts Xvfb with one screen of `width` x `height` pixels; its notes go
    // to files in `scratchDir`. Throws when no display came up.
    XServer(const std::string& scratchDir, int width, int height);
    // Stops the server, which then removes its lock and socket files.
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& Display() const { return m_display; }

private:
    std::unique_ptr<Process> m_server;
    std::string m_display;
};

} // namespace vantrel
