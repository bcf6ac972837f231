// vantrel-sim: a simulated GPS module, virtual null-modem pairs, and the
// runner stand-in (also started as Bat/gps50 or Bat/gps51).
#include <exception>
#include <iostream>

#include "sim/ServeMode.h"
#include "sim/SimOptions.h"
#include "sim/StopSignal.h"

using namespace vantrel::sim;

int main(int argc, char** argv)
{
    int status = 0;
    const auto options = SimOptions::Parse(argc, argv, status);
    if (!options)
        return status;
    try {
        const StopSignal stop;
        stop.CatchTerminationSignals();
        return ServeMode(*options, stop);
    } catch (const std::exception& e) {
        std::cerr << "vantrel-sim: " << e.what() << "\n";
        return 2;
    }
}
