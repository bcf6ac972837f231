// vantrel-cli: the station without a window, for automation and scripts.

#include "PortsCommand.h"
#include "ReplayCommand.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv)
{
    CLI::App app{"vantrel-cli: the Vantrel test station without a window"};
    app.require_subcommand(1);

    // One line per subcommand; each object registers itself and must live until the parse ends.
    PortsCommand ports(app);
    ReplayCommand replay(app);

    CLI11_PARSE(app, argc, argv);
    return 0;
}
