#pragma once
// The application object: the command-line switches, then the main window
// for the life of the program.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IHost;

class CVantrelApp {
public:
    enum class Registration { None, RegServer, UnregServer };
    using HostFactory = std::function<std::unique_ptr<IHost>()>;

    CVantrelApp(int argc, char** argv);

    // The registration switch of a whole command line, program path
    // included: "RegServer" or "UnregServer" after '-' or '/', compared
    // without regard to case, counts only as the last thing on the line.
    static Registration ScanCommandLine(const std::string& line);
    // The framework's switches for a start without a window.
    static bool IsEmbeddedStart(const std::vector<std::string>& args);

    // Runs the program: ends at once after a registration switch (there is
    // no registry to write here), runs without a window until SIGINT or
    // SIGTERM after an embedding or automation switch, and otherwise shows
    // the main window until it is closed. Returns the exit status.
    int Run(const HostFactory& makeHost);

    // True when InitInstance has left a start without a window running.
    bool InitInstance(const HostFactory& makeHost);
    int ExitInstance();

private:
    void RunMainWindow(IHost& host);
    void RunWithoutWindow(IHost& host);

    std::vector<std::string> m_args;
    std::string m_commandLine;
    int m_comStarted = 0;
    std::unique_ptr<IHost> m_host;
};
