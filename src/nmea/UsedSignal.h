#pragma once
// The signal of the satellites that the last fix used, as a satellite table
// holds it: how many used channels carry a C/N0, and their average. Any table
// of channels with an `snr` text and a `used` mark will do: the receiver's
// own, the copy the window shows, or every system's sky.
#include "nmea/NmeaField.h"

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

namespace vantrel {

struct UsedSignal {
    // A mark as a table holds it: a text ("1" or empty) or a flag.
    static bool Used(const auto& channel)
    {
        if constexpr (std::is_same_v<std::decay_t<decltype(channel.used)>, bool>)
            return channel.used;
        else
            return !channel.used.empty();
    }

    int satellites = 0;               // used channels with a C/N0 above 0
    std::optional<double> averageCn0; // dB-Hz; none without such a channel

    template <class Channels>
    static UsedSignal Of(const Channels& channels)
    {
        double sum = 0;
        UsedSignal signal;
        for (const auto& channel : channels) {
            const double cn0 = NmeaDouble(channel.snr);
            if (Used(channel) && std::isfinite(cn0) && cn0 > 0) {
                sum += cn0;
                ++signal.satellites;
            }
        }
        if (signal.satellites > 0)
            signal.averageCn0 = sum / signal.satellites;
        return signal;
    }
};

} // namespace vantrel
