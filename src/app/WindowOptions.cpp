#include "app/WindowOptions.h"

namespace vantrel {

bool WindowOptions::Parse(const std::vector<std::string>& args)
{
    const std::string workdirEq = "--workdir=";
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            m_request = Request::Help;
        } else if (arg == "--version") {
            if (m_request == Request::Run)
                m_request = Request::Version;
        } else if (arg == "--workdir") {
            if (i + 1 == args.size() || args[i + 1].empty()) {
                m_error = "--workdir needs a folder";
                return false;
            }
            m_workDir = args[++i];
        } else if (arg.rfind(workdirEq, 0) == 0) {
            m_workDir = arg.substr(workdirEq.size());
            if (m_workDir.empty()) {
                m_error = "--workdir needs a folder";
                return false;
            }
        }
    }
    return true;
}

std::string WindowOptions::HelpText()
{
    return "vantrel: the Vantrel test station for GPS receiver modules, with its window\n"
           "Usage: vantrel [OPTIONS]\n"
           "\n"
           "The station reads and writes Config.ini, log.txt and ttff.csv in its\n"
           "working directory.\n"
           "\n"
           "Options:\n"
           "  -h,--help          Print this help message and exit\n"
           "  --version          Display program version information and exit\n"
           "  --workdir DIR      Work in DIR, made first if it is missing\n"
           "\n"
           "The window needs a display (DISPLAY or WAYLAND_DISPLAY), or a Qt platform\n"
           "chosen in QT_QPA_PLATFORM or with -platform. Without a window, use\n"
           "vantrel-cli.\n";
}

std::string WindowOptions::VersionText()
{
    return "vantrel " VANTREL_VERSION "\n";
}

} // namespace vantrel
