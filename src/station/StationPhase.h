#pragma once
// The one phase of a station's run, and which changes of it are allowed.
//
// Idle -> BringingUp (Run) -> Reading (the module answered) -> Testing
// (Start) -> Reading (the test ended). Any phase of a run may fail (Failed:
// a port, the module or the log refused) or be stopped (Stopping, then
// Idle). A test may start while the module is still being brought up, as
// soon as its ports are open.
#include <string_view>

namespace vantrel {

enum class StationPhase { Idle, BringingUp, Reading, Testing, Stopping, Failed };

bool AllowedChange(StationPhase from, StationPhase to);
std::string_view NameOf(StationPhase phase);

} // namespace vantrel
