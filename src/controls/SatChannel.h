#pragma once
// One channel of the satellite table: five texts, stored as received, and
// for the sky view a label that names the satellite's system ("G05"; empty:
// the number alone).
#include <array>
#include <string>
#include <vector>

namespace vantrel {

struct SatChannel {
    std::string prn;
    std::string elevation;
    std::string azimuth;
    std::string snr;
    std::string used;
    std::string label;
};

using SatTable = std::array<SatChannel, 12>;
// The satellites the sky view marks: the twelve channels, or every satellite
// in view when the receiver reads every system's talkers.
using SkyMarks = std::vector<SatChannel>;

} // namespace vantrel
