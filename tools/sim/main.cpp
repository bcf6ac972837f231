// vantrel-sim: a simulated GPS module, virtual null-modem pairs, and the
// runner stand-in (also started as Bat/gps50 or Bat/gps51).
#include <cstdio>
#include <exception>
#include <iostream>

#include "sim/PairRelay.h"
#include "sim/RunnerStandIn.h"
#include "sim/SimModule.h"
#include "sim/SimOptions.h"
#include "sim/StopSignal.h"

using namespace vantrel::sim;

namespace {

// Prints the ports at once, so that a script or a test can read them while
// the simulator runs.
void Announce(const PortListing& listing, bool json)
{
    std::cout << listing.Text(json) << std::flush;
}

int Serve(const SimOptions& options, const StopSignal& stop)
{
    switch (options.mode) {
    case SimOptions::Mode::Module: {
        SimModule module(options.module);
        Announce(module.Listing(), options.module.json);
        return module.Run(stop);
    }
    case SimOptions::Mode::Pair: {
        PairRelay relay(options.pair);
        Announce(relay.Listing(), options.pair.json);
        return relay.Run(stop);
    }
    case SimOptions::Mode::Runner: {
        RunnerStandIn runner(options.runner);
        return runner.Run(stop);
    }
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int status = 0;
    const auto options = SimOptions::Parse(argc, argv, status);
    if (!options)
        return status;
    try {
        const StopSignal stop;
        stop.CatchTerminationSignals();
        return Serve(*options, stop);
    } catch (const std::exception& e) {
        std::cerr << "vantrel-sim: " << e.what() << "\n";
        return 2;
    }
}
