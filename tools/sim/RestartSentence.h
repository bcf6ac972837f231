#pragma once

#include <optional>
#include <string_view>

#include "sim/TtffModel.h"

namespace vantrel::sim {

// The SiRF navigation-initialisation sentence that restarts the module:
//   $PSRF101,X,Y,Z,clock drift,time of week,week,channels,reset mode*hh
// Reset mode 1 is a hot, 2 a warm and 4 a cold start. The checksum may have
// one or two hexadecimal digits in either case (the station writes "%x"); a
// sentence whose checksum is missing or wrong is ignored, as the receiver
// would ignore it.
class RestartSentence {
public:
    static std::optional<StartKind> Parse(std::string_view line);
};

} // namespace vantrel::sim
