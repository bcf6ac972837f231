// vantrel-cli: the station without a window, for automation and scripts.

#include "ConsoleSendCommand.h"
#include "DbCommand.h"
#include "FleetCommand.h"
#include "MonitorCommand.h"
#include "PortsCommand.h"
#include "ReplayCommand.h"
#include "ReportCommand.h"
#include "ResultsCommand.h"
#include "TtffCommand.h"
#include "platform/Utf8Arguments.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

using vantrel::ConsoleSendCommand;
using vantrel::DbCommand;
using vantrel::FleetCommand;
using vantrel::MonitorCommand;
using vantrel::PortsCommand;
using vantrel::ReplayCommand;
using vantrel::ReportCommand;
using vantrel::ResultsCommand;
using vantrel::TtffCommand;
using vantrel::Utf8Arguments;

namespace {
constexpr int kUsageError = 2;
}

int main(int argc, char** argv)
{
    CLI::App app{"vantrel-cli: the Vantrel test station without a window"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("vantrel-cli ") + VANTREL_VERSION);
    // Every subcommand with its options, for the man page as well.
    app.set_help_all_flag("--help-all", "print the help of every subcommand with its options and exit");

    // One line per subcommand; each object registers itself and must live until the parse ends.
    PortsCommand ports(app);
    ReplayCommand replay(app);
    TtffCommand ttff(app);
    ConsoleSendCommand send(app);
    ReportCommand report(app);
    MonitorCommand monitor(app);
    ResultsCommand results(app);
    DbCommand db(app);
    FleetCommand fleet(app);

    // The options as UTF-8, whatever the system's code page: every path the
    // commands make from them goes through Utf8Path.
    Utf8Arguments args(argc, argv);
    try {
        app.parse(args.Count(), args.Values());
    } catch (const CLI::RuntimeError& error) {
        // A command's own ending: its status as it chose (2 for wrong usage).
        return error.get_exit_code();
    } catch (const CLI::ParseError& error) {
        // CLI11 has a status of its own for each kind of mistake on the
        // command line; every one of them is wrong usage: 2. Help and
        // --version end with 0.
        return app.exit(error) == 0 ? 0 : kUsageError;
    } catch (const std::exception& error) {
        std::cerr << "vantrel-cli: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
