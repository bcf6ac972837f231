#include "mainwnd/UsedSignal.h"

#include "mainwnd/NmeaField.h"

#include <cmath>

UsedSignal UsedSignal::Of(const SatTable& table)
{
    double sum = 0;
    UsedSignal signal;
    for (const SatChannel& channel : table) {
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
