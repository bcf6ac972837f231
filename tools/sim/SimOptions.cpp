#include "sim/SimOptions.h"

#include "sim/ProgramName.h"

#include <CLI/CLI.hpp>

#include <map>

namespace vantrel::sim {

namespace {

// A CLI11 validator and converter for "--ttff-X A-B" or "--ttff-X A".
CLI::Option* AddTtffOption(CLI::App& app, const std::string& name, TtffRange& range, const std::string& what)
{
    return app.add_option_function<std::string>(
                  name,
                  [&range](const std::string& text) { range = *TtffModel::ParseRange(text); },
                  "TTFF of a " + what + " start in module seconds, A-B or a fixed A")
        ->check([](const std::string& text) {
            return TtffModel::ParseRange(text) ? std::string() : "expected seconds A-B or A, not " + text;
        });
}

// The maker's protocol on the GPS port, and what goes out there besides NMEA.
void AddMakerOptions(CLI::App& app, ModuleOptions& o)
{
    const std::map<std::string, ModuleProtocol> protocols = {{"sirf", ModuleProtocol::Sirf},
                                                             {"pmtk", ModuleProtocol::Pmtk},
                                                             {"pair", ModuleProtocol::Pair},
                                                             {"ubx", ModuleProtocol::Ubx},
                                                             {"teseo", ModuleProtocol::Teseo}};
    app.add_option("--protocol", o.protocol,
                   "the maker's restarts and identity query the GPS port takes: sirf (default), pmtk, pair, ubx "
                   "or teseo")
        ->transform(CLI::CheckedTransformer(protocols, CLI::ignore_case));
    app.add_option("--pair-result", o.pairResult,
                   "with --protocol pair: acknowledge restarts with this result; other than 0 refuses them")
        ->check(CLI::Range(0, 5));
    const std::map<std::string, BinaryOutput> binaries = {{"ubx", BinaryOutput::Ubx},
                                                          {"quectel", BinaryOutput::Quectel}};
    app.add_option("--binary", o.engine.binary, "mix binary frames between the sentences: ubx or quectel")
        ->transform(CLI::CheckedTransformer(binaries, CLI::ignore_case));
    app.add_option("--quality", o.engine.fixQuality, "the GGA fix quality of a fix (default 1; 4 RTK fixed, 5 float)")
        ->check(CLI::Range(0, 8));
}

void AddModuleOptions(CLI::App& app, ModuleOptions& o, TtffRange (&ranges)[3])
{
    app.add_option_function<std::string>(
           "--model", [&o](const std::string& text) { o.model = *ParseModel(text); },
           "RX10, RX20, RX20MCU or Other (default RX10)")
        ->check([](const std::string& text) {
            return ParseModel(text) ? std::string() : "unknown model " + text;
        });
    app.add_option("--dir", o.dir, "make links with telling names to the ports in this folder");
    app.add_option("--rate", o.engine.rateHz, "epochs per second (default 1)")->check(CLI::Range(0.1, 50.0));
    app.add_option("--time-scale", o.engine.timeScale, "run the module's clock K times faster")
        ->check(CLI::Range(0.01, 1000.0));
    AddTtffOption(app, "--ttff-hot", ranges[0], "hot");
    AddTtffOption(app, "--ttff-warm", ranges[1], "warm");
    AddTtffOption(app, "--ttff-cold", ranges[2], "cold");
    app.add_option_function<std::string>(
           "--talkers", [&o](const std::string& text) { o.engine.talkers = *ParseTalkerSet(text); },
           "gp: GPS alone under GP (default); gn: GPS, GLONASS and Galileo, GN and each system's talker")
        ->check([](const std::string& text) {
            return ParseTalkerSet(text) ? std::string() : "expected talkers gp or gn, not " + text;
        });
    app.add_option("--truth", o.truthPath, "write the true events as JSON lines to this file");
    app.add_option("--seed", o.engine.seed, "seed of the random draws (default: random)");
    app.add_option("--lat", o.engine.latitude, "latitude in degrees")->check(CLI::Range(-89.0, 89.0));
    app.add_option("--lon", o.engine.longitude, "longitude in degrees")->check(CLI::Range(-180.0, 180.0));
    app.add_flag("--silent", o.silent, "fault: answer nothing, send nothing");
    app.add_flag("--no-nmea", o.noNmea, "fault: answer AT commands but send no NMEA");
    app.add_flag("--no-fix", o.engine.neverFix, "fault: never reach a fix");
    app.add_option("--drop-after", o.dropAfter, "fault: close the ports after S seconds")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--garbage", o.engine.garbage, "fault: spoil a fraction P of the sentences")
        ->check(CLI::Range(0.0, 1.0));
    app.add_flag("--reply-error", o.replyError, "fault: answer every AT command ERROR");
    app.add_flag("--ignore-restarts", o.ignoreRestarts,
                 "fault: answer restarts (AT or restart sentence) but keep running and keep the fix");
    app.add_option("--replay", o.replayPath, "send this NMEA capture instead of simulated epochs")
        ->check(CLI::ExistingFile);
    app.add_option("--speed", o.speed, "replay this many epochs per second")->check(CLI::Range(0.01, 1000.0));
    app.add_option("--duration", o.duration, "end after S seconds")->check(CLI::NonNegativeNumber);
    app.add_flag("--json", o.json, "print the port names as one JSON object");
    app.add_option("--sent-log", o.sentLogPath, "record every byte sent on the GPS port, in order, in this file");
    app.add_option("--baud", o.lineBaud, "carry no more than a serial line at this baud rate (8N1); 0: no limit")
        ->check(CLI::Range(0, 4000000));
    AddMakerOptions(app, o);
}

bool NamedAsRunner(const char* argv0)
{
    const std::string name = ProgramName::Of(argv0);
    return name == "gps50" || name == "gps51";
}

} // namespace

std::optional<SimOptions> SimOptions::Parse(int argc, char** argv, int& exitStatus)
{
    SimOptions options;
    TtffRange ranges[3] = {options.module.engine.ttff.Range(StartKind::Hot),
                           options.module.engine.ttff.Range(StartKind::Warm),
                           options.module.engine.ttff.Range(StartKind::Cold)};

    if (NamedAsRunner(argc > 0 ? argv[0] : nullptr)) {
        CLI::App app{"Runner stand-in: a BMC475x chip that writes NMEA to the port of its configuration"};
        app.add_option("config", options.runner.configPath, "configuration file")->required();
        app.add_option("mode", options.runner.mode, "Warm_Starts, Cold_Starts, Hot_Starts or a normal mode word")
            ->required();
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& e) {
            exitStatus = app.exit(e);
            return std::nullopt;
        }
        options.mode = Mode::Runner;
        return options;
    }

    CLI::App app{"vantrel-sim: a simulated GPS module behind pseudo-terminals"};
    app.set_version_flag("--version", std::string("vantrel-sim ") + VANTREL_VERSION);
    AddModuleOptions(app, options.module, ranges);

    CLI::App* pair = app.add_subcommand("pair", "virtual null-modem pairs, relayed both ways");
    pair->add_option("--count", options.pair.count, "number of pairs (1-10)")->check(CLI::Range(1, 10));
    pair->add_option("--dir", options.pair.dir, "make links with telling names to the ends in this folder");
    pair->add_option("--duration", options.pair.duration, "end after S seconds")->check(CLI::NonNegativeNumber);
    pair->add_flag("--json", options.pair.json, "print the port names as one JSON object");

    CLI::App* runner = app.add_subcommand("runner", "the runner stand-in, as Bat/gps50 and Bat/gps51");
    runner->add_option("config", options.runner.configPath, "configuration file")->required();
    runner->add_option("mode", options.runner.mode, "Warm_Starts, Cold_Starts, Hot_Starts or a normal mode word")
        ->required();
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitStatus = app.exit(e);
        return std::nullopt;
    }
    options.module.engine.ttff = TtffModel(ranges[0], ranges[1], ranges[2]);
    if (pair->parsed())
        options.mode = Mode::Pair;
    else if (runner->parsed())
        options.mode = Mode::Runner;
    return options;
}

} // namespace vantrel::sim
