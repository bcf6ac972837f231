#pragma once
// One channel of the satellite table: five texts, stored as received.
#include <array>
#include <string>

struct SatChannel {
    std::string prn;
    std::string elevation;
    std::string azimuth;
    std::string snr;
    std::string used;
};

using SatTable = std::array<SatChannel, 12>;
