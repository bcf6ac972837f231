#pragma once
// The signal of the satellites that the last fix used, as a satellite table
// holds it: how many used channels carry a C/N0, and their average. Any table
// of channels with `snr` and `used` texts will do: the receiver's own, or the
// copy the window shows.
#include "nmea/NmeaField.h"

#include <cmath>
#include <optional>

struct UsedSignal {
    int satellites = 0;               // used channels with a C/N0 above 0
    std::optional<double> averageCn0; // dB-Hz; none without such a channel

    template <class Channels>
    static UsedSignal Of(const Channels& channels)
    {
        double sum = 0;
        UsedSignal signal;
        for (const auto& channel : channels) {
            const double cn0 = NmeaDouble(channel.snr);
            if (!channel.used.empty() && std::isfinite(cn0) && cn0 > 0) {
                sum += cn0;
                ++signal.satellites;
            }
        }
        if (signal.satellites > 0)
            signal.averageCn0 = sum / signal.satellites;
        return signal;
    }
};
