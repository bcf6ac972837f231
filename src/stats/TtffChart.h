#pragma once
// The picture of a TTFF report: the TTFF of every trial in order (the
// report's figure), timeouts marked, the limit as a dashed line; below it a
// histogram of the TTFF per start type.
#include "stats/TtffReport.h"

#include <string>

class TtffChart {
public:
    static std::string Svg(const TtffReport& report);
};
