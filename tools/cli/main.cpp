// vantrel-cli: the station without a window, for automation and scripts.

#include "ConsoleSendCommand.h"
#include "MonitorCommand.h"
#include "PortsCommand.h"
#include "ReplayCommand.h"
#include "ReportCommand.h"
#include "TtffCommand.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    CLI::App app{"vantrel-cli: the Vantrel test station without a window"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("vantrel-cli ") + VANTREL_VERSION);

    // One line per subcommand; each object registers itself and must live until the parse ends.
    PortsCommand ports(app);
    ReplayCommand replay(app);
    TtffCommand ttff(app);
    ConsoleSendCommand send(app);
    ReportCommand report(app);
    MonitorCommand monitor(app);

    try {
        CLI11_PARSE(app, argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "vantrel-cli: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
