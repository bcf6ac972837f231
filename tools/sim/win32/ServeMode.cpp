#include "sim/ServeMode.h"

#include "sim/RunnerStandIn.h"

#include <iostream>

namespace vantrel::sim {

int ServeMode(const SimOptions& options, const StopSignal& stop)
{
    if (options.mode != SimOptions::Mode::Runner) {
        std::cerr << "vantrel-sim: the simulated module and pair need pseudo-terminals and run on Linux; "
                     "on Windows only the runner stand-in runs: vantrel-sim runner CONFIG MODE, "
                     "or vantrel-sim.exe copied as Bat\\gps50.exe or Bat\\gps51.exe\n";
        return 2;
    }
    RunnerStandIn runner(options.runner);
    return runner.Run(stop);
}

} // namespace vantrel::sim
