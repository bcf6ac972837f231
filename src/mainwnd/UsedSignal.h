#pragma once
// The signal of the satellites that the last fix used, as the satellite
// table shows it: how many used channels carry a C/N0, and their average.
#include "controls/SatChannel.h"

#include <optional>

struct UsedSignal {
    int satellites = 0;               // used channels with a C/N0 above 0
    std::optional<double> averageCn0; // dB-Hz; none without such a channel

    static UsedSignal Of(const SatTable& table);
};
