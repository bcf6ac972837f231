#pragma once
// The line at a glance as one self-contained HTML page for a supervisor's
// browser: the stations' table (as FleetTable tells it), today's
// first-pass yield per station as bars and the TTFF p50/p95 per firmware,
// both inline SVG, styled by inline CSS. It names no other file or address
// and holds no script; its Content-Security-Policy forbids fetching
// anything, so a text that got past the escaping still could not load
// or run anything. Every stored text is escaped (HtmlText).
#include "fleet/FleetSnapshot.h"

#include <string>

namespace vantrel {

class FleetPage {
public:
    // `refreshSeconds` > 0: the browser reloads the page that often (it is
    // rewritten in place that often).
    static std::string Html(const FleetSnapshot& snapshot, int refreshSeconds = 0);

private:
    static std::string Head(int refreshSeconds);
    static std::string StationTable(const FleetSnapshot& snapshot);
    static std::string YieldChart(const FleetSnapshot& snapshot);
    static std::string TtffChart(const FleetSnapshot& snapshot);
};

} // namespace vantrel
