#pragma once
// The picture of a TTFF report: the TTFF of every trial in order (the
// report's figure), timeouts marked, the limit as a dashed line; below it a
// histogram of the TTFF per start type.
#include "stats/TtffReport.h"

#include <ostream>

namespace vantrel {

class TtffChart {
public:
    // Writes the chart as an SVG document; throws as the report's figures do.
    static void Write(const TtffReport& report, std::ostream& out);
};

} // namespace vantrel
