#include "ReceiverEpoch.h"

#include "nmea/NmeaField.h"
#include "nmea/ReceiverText.h"
#include "nmea/UsedSignal.h"
#include "stats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

nlohmann::json Optional(const std::optional<double>& value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

std::string Text(const std::optional<double>& value, int decimals, const std::string& unit)
{
    return value ? NumberText::Fixed(*value, decimals) + unit : "-";
}

} // namespace

ReceiverEpoch ReceiverEpoch::FromState(const ReceiverState& state, double seconds)
{
    ReceiverEpoch epoch;
    if (state.counts.Sentences(SentenceKind::Gga) > 0)
        epoch.utc = ReceiverText::Utc(state);
    epoch.latitude = state.latitudeDeg;
    epoch.longitude = state.longitudeDeg;
    epoch.altitude = state.altitudeM;
    // To the four decimals the speed box shows.
    if (state.counts.Sentences(SentenceKind::Rmc) > 0 && std::isfinite(state.SpeedKmh()))
        epoch.speed = NmeaDouble(ReceiverText::Speed(state));
    epoch.fixed = state.fixReported;
    epoch.quality = state.quality;
    epoch.inView = state.satsInView;
    epoch.used = static_cast<int>(std::count_if(state.channels.begin(), state.channels.end(),
                                                [](const ReceiverChannel& c) { return !c.used.empty(); }));
    epoch.averageCn0 = UsedSignal::Of(state.channels).averageCn0;
    epoch.seconds = seconds;
    if (!state.constellations.empty())
        epoch.CountSystems(state);
    return epoch;
}

void ReceiverEpoch::CountSystems(const ReceiverState& state)
{
    systems = state.constellations;
    used = static_cast<int>(
        std::count_if(state.sky.begin(), state.sky.end(), [](const SkySatellite& s) { return s.used; }));
    averageCn0 = UsedSignal::Of(state.sky).averageCn0;
}

nlohmann::json ReceiverEpoch::ToJson() const
{
    nlohmann::json json = {{"utc", utc},
            {"lat_deg", Optional(latitude)},
            {"lon_deg", Optional(longitude)},
            {"alt_m", Optional(altitude)},
            {"speed_kmh", Optional(speed)},
            {"fix", fixed},
            {"quality", quality},
            {"sats_in_view", inView},
            {"sats_used", used},
            {"avg_cn0_dbhz", Optional(averageCn0)},
            {"t_s", seconds}};
    if (!systems.empty())
        json["systems"] = SystemsJson(systems);
    return json;
}

nlohmann::json ReceiverEpoch::SystemsJson(const std::vector<ConstellationCounts>& systems)
{
    nlohmann::json bySystem = nlohmann::json::array();
    for (const ConstellationCounts& counts : systems)
        bySystem.push_back({{"system", std::string(1, counts.system)},
                            {"in_view", counts.inView},
                            {"used", counts.used},
                            {"mean_cn0_dbhz", Optional(counts.meanCn0)}});
    return bySystem;
}

std::string ReceiverEpoch::Line() const
{
    return utc + "  lat " + Text(latitude, 6, "") + "  lon " + Text(longitude, 6, "") + "  alt " +
           Text(altitude, 1, " m") + "  speed " + Text(speed, 1, " km/h") + "  " + (fixed ? "FIXED" : "NO FIX") +
           " (quality " + std::to_string(quality) + ")  sats " + std::to_string(used) + " used of " +
           std::to_string(inView) + " in view  C/N0 " + Text(averageCn0, 1, " dB-Hz") + SystemsText();
}

std::string ReceiverEpoch::SystemsText() const
{
    // "  G 9/11 R 5/6": used of in view, by system.
    std::string text;
    for (const ConstellationCounts& counts : systems)
        text += "  " + std::string(1, counts.system) + " " + std::to_string(counts.used) + "/" +
                std::to_string(counts.inView);
    return text;
}

} // namespace vantrel
