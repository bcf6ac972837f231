#pragma once
// The line at a glance as text for a terminal: a heading with the server's
// time and the counts, then one station a line (its status, state, module,
// today's runs and first-pass yield, the last failure's reason), then the
// TTFF of each firmware. Stored texts are shown with control bytes as \xHH.
#include "fleet/FleetSnapshot.h"

#include <string>

namespace vantrel {

class FleetTable {
public:
    static std::string Text(const FleetSnapshot& snapshot);

private:
    static std::string Stations(const FleetSnapshot& snapshot);
    static std::string Firmwares(const FleetSnapshot& snapshot);
};

} // namespace vantrel
