#include "sim/ServeMode.h"

#include "sim/PairRelay.h"
#include "sim/RunnerStandIn.h"
#include "sim/SimModule.h"

#include <iostream>

namespace vantrel::sim {

namespace {

// Prints the ports at once, so that a script or a test can read them while
// the simulator runs.
void Announce(const PortListing& listing, bool json)
{
    std::cout << listing.Text(json) << std::flush;
}

} // namespace

int ServeMode(const SimOptions& options, const StopSignal& stop)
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

} // namespace vantrel::sim
