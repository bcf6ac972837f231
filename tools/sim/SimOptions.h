#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/AtDialogue.h"
#include "sim/GpsEngine.h"
#include "sim/MakerDialogue.h"

namespace vantrel::sim {

struct ModuleOptions {
    Model model = Model::RX10;
    std::string dir;        // links to the ports are made here when set
    EngineConfig engine;
    std::string truthPath;
    bool silent = false;    // answers nothing and sends nothing
    bool noNmea = false;    // answers AT commands, sends no NMEA
    bool replyError = false; // answers every AT command "ERROR"
    bool ignoreRestarts = false; // answers restarts as usual but keeps its fix
    double dropAfter = -1;  // seconds; closes the ports then (negative: never)
    double duration = -1;   // seconds; ends then (negative: on a signal only)
    std::string replayPath;
    double speed = 1.0;
    bool json = false;
    std::string sentLogPath; // every byte sent on the GPS port goes here too
    int lineBaud = 0;        // the ports carry no more than this line rate (0: no limit)
    ModuleProtocol protocol = ModuleProtocol::Sirf; // the restarts and queries the GPS port takes
    int pairResult = 0;      // the result of the PAIR acknowledgement of a restart
};

struct PairOptions {
    int count = 1;
    std::string dir;
    double duration = -1;
    bool json = false;
};

struct RunnerOptions {
    std::string configPath;
    std::string mode;
};

// The command line of vantrel-sim, in its three forms:
//   vantrel-sim [--model M] [options]        a simulated module
//   vantrel-sim pair --count N [--dir DIR]   virtual null-modem pairs
//   vantrel-sim runner CONFIG MODE           the runner stand-in, which is
//                                            also what a program named gps50
//                                            or gps51 is (CONFIG MODE only)
class SimOptions {
public:
    enum class Mode { Module, Pair, Runner };

    Mode mode = Mode::Module;
    ModuleOptions module;
    PairOptions pair;
    RunnerOptions runner;

    // The options, or the exit status when the command line asked for help
    // or was wrong (the message is printed by then).
    static std::optional<SimOptions> Parse(int argc, char** argv, int& exitStatus);
};

} // namespace vantrel::sim
