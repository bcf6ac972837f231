#pragma once
// The stations a line expects to see (`fleet --expect FILE`): one station
// name a line, '#' starts a comment, blanks around a name are not part of
// it. A bench that never sent anything is in no table of the server; only
// this list can tell that it is missing.
#include "fleet/FleetSnapshot.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vantrel {

class ExpectedStations {
public:
    // A list of stations is a few lines: a larger file is a mistake.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    // The names in the order given, each once. Throws std::runtime_error
    // with the reason when the file cannot be read or is too large.
    static std::vector<std::string> Read(const std::string& path);
    static std::vector<std::string> Parse(const std::string& text);

    // Marks the snapshot's stations named in `expected`, and adds those the
    // server does not know as never seen; the stations stay in name order.
    static void MarkIn(FleetSnapshot& snapshot, const std::vector<std::string>& expected);
};

} // namespace vantrel
