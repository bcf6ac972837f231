#pragma once
// The application object: the command-line switches, then the main window
// for the life of the program.
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
class IHost;
}

class CVantrelApp {
public:
    enum class Registration { None, RegServer, UnregServer };
    using HostFactory = std::function<std::unique_ptr<vantrel::IHost>()>;

    CVantrelApp(int argc, char** argv);

    // The registration switch of a whole command line, program path
    // included: "RegServer" or "UnregServer" after '-' or '/', compared
    // without regard to case, counts only as the last thing on the line.
    static Registration ScanCommandLine(const std::string& line);
    // The framework's switches for a start without a window.
    static bool IsEmbeddedStart(const std::vector<std::string>& args);

    // The window's own options, taken before anything is read or written:
    // --help and --version print and end the program; a start that would
    // show the window without a display ends it with status 1; then
    // --workdir DIR, made when missing, becomes the working directory. The
    // exit status when the program ends here, else nothing.
    std::optional<int> StartUp(std::ostream& out, std::ostream& err) const;
    // True when the window has somewhere to be shown. On Linux: a display in
    // DISPLAY or WAYLAND_DISPLAY, or a Qt platform chosen in QT_QPA_PLATFORM
    // or -platform; on Windows always, the desktop (each system's form in
    // posix/ or win32/HasDisplay.cpp).
    static bool HasDisplay(const std::vector<std::string>& args);

    // Runs the program: ends at once after a registration switch (there is
    // no registry to write here), runs without a window until SIGINT or
    // SIGTERM after an embedding or automation switch, and otherwise shows
    // the main window until it is closed. Returns the exit status.
    int Run(const HostFactory& makeHost);

    // True when InitInstance has left a start without a window running.
    bool InitInstance(const HostFactory& makeHost);
    int ExitInstance();

private:
    bool ShowsWindow() const;
    void RunMainWindow(vantrel::IHost& host);
    void RunWithoutWindow(vantrel::IHost& host);

    std::vector<std::string> m_args;
    std::string m_commandLine;
    int m_comStarted = 0;
    std::unique_ptr<vantrel::IHost> m_host;
};
