#include "nmea/ReceiverText.h"

#include "nmea/NmeaField.h"

namespace vantrel {

namespace {

// Characters [pos, pos + count) of a text, fewer or none where it is shorter.
std::string Part(const std::string& text, std::size_t pos, std::size_t count)
{
    return pos < text.size() ? text.substr(pos, count) : std::string();
}

std::string MinuteSecond(const std::string& time)
{
    return ":" + Part(time, 2, 2) + ":" + Part(time, 4, 2);
}

} // namespace

namespace ReceiverText {

std::string Utc(const ReceiverState& state)
{
    return Part(state.utc, 0, 2) + MinuteSecond(state.utc);
}

std::string Local(const ReceiverState& state)
{
    return std::to_string(NmeaInt(Part(state.utc, 0, 2)) + 8) + MinuteSecond(state.utc);
}

std::string Latitude(const ReceiverState& state)
{
    return state.latitudeHemisphere + "  " + state.latitude;
}

std::string Longitude(const ReceiverState& state)
{
    return state.longitudeHemisphere + "  " + state.longitude;
}

std::string Altitude(const ReceiverState& state)
{
    return state.altitude + state.altitudeUnit;
}

std::string Speed(const ReceiverState& state)
{
    return FormatNumber("%.4fKm", state.SpeedKmh());
}

std::optional<float> PowerAverage(const ReceiverChannels& channels)
{
    float sum = 0.0f;
    int count = 0;
    for (const ReceiverChannel& channel : channels) {
        const double cno = NmeaDouble(channel.snr);
        if (cno > 0) {
            sum = static_cast<float>(sum + cno);
            ++count;
        }
    }
    if (sum == 0 || count == 0)
        return std::nullopt;
    return sum / static_cast<float>(count);
}

std::string PowerVerdict(float average)
{
    const char* verdict = "Power High!  %.1fdBHz";
    if (average < 18)
        verdict = "Power very Low!  %.1fdBHz";
    else if (average < 34)
        verdict = "Power Low!  %.1fdBHz";
    else if (average < 44)
        verdict = "Power Normal!  %.1fdBHz";
    return FormatNumber(verdict, average);
}

} // namespace ReceiverText

} // namespace vantrel
