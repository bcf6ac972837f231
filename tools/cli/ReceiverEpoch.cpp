#include "ReceiverEpoch.h"

#include "mainwnd/CVantrelDlg.h"
#include "nmea/NmeaField.h"
#include "nmea/UsedSignal.h"
#include "res/resource.h"
#include "stats/NumberText.h"

#include <algorithm>

namespace {

// "N  4807.0380": the hemisphere letter, two spaces, the angle as received.
std::optional<double> Angle(const std::string& shown)
{
    const std::size_t gap = shown.find("  ");
    if (gap == std::string::npos)
        return std::nullopt;
    return NmeaDegrees(shown.substr(gap + 2), shown.substr(0, gap));
}

// "545.4M", "0.0000Km": the number in front of the unit; none without one.
std::optional<double> Leading(const std::string& shown)
{
    if (shown.empty() || !(std::isdigit(static_cast<unsigned char>(shown[0])) || shown[0] == '-' ||
                           shown[0] == '+' || shown[0] == '.'))
        return std::nullopt;
    return NmeaDouble(shown);
}

nlohmann::json Optional(const std::optional<double>& value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

std::string Text(const std::optional<double>& value, int decimals, const std::string& unit)
{
    return value ? NumberText::Fixed(*value, decimals) + unit : "-";
}

} // namespace

ReceiverEpoch ReceiverEpoch::FromWindow(const CVantrelDlg& dlg, double seconds)
{
    ReceiverEpoch epoch;
    epoch.utc = dlg.GetDlgItemText(IDC_UTCTIME);
    epoch.latitude = Angle(dlg.GetDlgItemText(IDC_LATITUDE));
    epoch.longitude = Angle(dlg.GetDlgItemText(IDC_LONGITUDE));
    epoch.altitude = Leading(dlg.GetDlgItemText(IDC_ALTITUDE));
    epoch.speed = Leading(dlg.GetDlgItemText(IDC_SPEED));
    epoch.fixed = dlg.GetDlgItemText(IDC_FIXSTATE) == "FIXED";
    epoch.quality = dlg.m_fixQuality;
    epoch.inView = dlg.SatellitesInView();
    const SatTable table = dlg.SatelliteTable();
    epoch.used = static_cast<int>(
        std::count_if(table.begin(), table.end(), [](const SatChannel& c) { return !c.used.empty(); }));
    epoch.averageCn0 = UsedSignal::Of(table).averageCn0;
    epoch.seconds = seconds;
    return epoch;
}

nlohmann::json ReceiverEpoch::ToJson() const
{
    return {{"utc", utc},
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
}

std::string ReceiverEpoch::Line() const
{
    return utc + "  lat " + Text(latitude, 6, "") + "  lon " + Text(longitude, 6, "") + "  alt " +
           Text(altitude, 1, " m") + "  speed " + Text(speed, 1, " km/h") + "  " + (fixed ? "FIXED" : "NO FIX") +
           " (quality " + std::to_string(quality) + ")  sats " + std::to_string(used) + " used of " +
           std::to_string(inView) + " in view  C/N0 " + Text(averageCn0, 1, " dB-Hz");
}
