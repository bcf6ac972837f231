#pragma once

#include "sim/SimOptions.h"
#include "sim/StopSignal.h"

namespace vantrel::sim {

// Runs the form of vantrel-sim that the command line chose until it ends or
// the stop signal comes; its exit status. Linux (posix/) has every form;
// Windows (win32/) has the runner stand-in alone, since the module and the
// pairs live on pseudo-terminals.
int ServeMode(const SimOptions& options, const StopSignal& stop);

} // namespace vantrel::sim
