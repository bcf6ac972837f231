#include "sim/NmeaEpochWriter.h"

#include "nmea/NmeaChecksum.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>

namespace vantrel::sim {

namespace {

struct UtcParts {
    std::tm tm{};
    int centis = 0;
};

UtcParts Split(std::chrono::system_clock::time_point utc)
{
    using namespace std::chrono;
    const auto centis = duration_cast<milliseconds>(utc.time_since_epoch()).count() / 10;
    const std::time_t seconds = static_cast<std::time_t>(centis / 100);
    UtcParts parts;
    ::gmtime_r(&seconds, &parts.tm);
    parts.centis = static_cast<int>(centis % 100);
    return parts;
}

std::string Time(const UtcParts& t)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d.%02d", t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.centis);
    return text;
}

// ddmm.mmmm,N or dddmm.mmmm,E
std::string Angle(double degrees, int degreeDigits, char positive, char negative)
{
    const double magnitude = std::fabs(degrees);
    int whole = static_cast<int>(magnitude);
    double minutes = (magnitude - whole) * 60.0;
    if (minutes >= 59.99995) { // would print as 60.0000
        minutes = 0;
        ++whole;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%07.4f,%c", degreeDigits, whole, minutes,
                  degrees < 0 ? negative : positive);
    return text;
}

} // namespace

int NmeaEpochWriter::UsedCount(const Epoch& epoch)
{
    return static_cast<int>(std::count_if(epoch.sats.begin(), epoch.sats.end(),
                                          [](const SatView& s) { return s.used; }));
}

double NmeaEpochWriter::Hdop(const Epoch& epoch)
{
    const int used = UsedCount(epoch);
    return used > 0 ? 0.6 + 4.0 / used : 99.99;
}

std::string NmeaEpochWriter::Frame(std::string_view body)
{
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(body));
    std::string framed = "$";
    framed.append(body).append(tail);
    return framed;
}

std::string NmeaEpochWriter::ChipFix(double ttffSeconds)
{
    char body[48];
    std::snprintf(body, sizeof body, "PGLOR,FIX,%.1f", ttffSeconds);
    return Frame(body);
}

std::optional<TalkerSet> ParseTalkerSet(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "gp")
        return TalkerSet::Gp;
    if (lower == "gn")
        return TalkerSet::Gn;
    return std::nullopt;
}

// Each system of a multi-system module: its letter in SatView, its talker
// and its NMEA 4.10 system id.
struct NmeaEpochWriter::System {
    char letter;
    std::string_view talker;
    int id;
};

const NmeaEpochWriter::System NmeaEpochWriter::kSystems[] = {{'G', "GP", 1}, {'R', "GL", 2}, {'E', "GA", 3}};

std::vector<std::string> NmeaEpochWriter::Write(const Epoch& epoch) const
{
    std::vector<std::string> out;
    if (m_talkers == TalkerSet::Gp) {
        out.push_back(Gga(epoch, "GP"));
        out.push_back(Gsa(epoch, "GP", nullptr));
        for (auto& gsv : Gsv(epoch.sats, "GP", ""))
            out.push_back(std::move(gsv));
        out.push_back(Rmc(epoch, "GP"));
        return out;
    }
    out.push_back(Gga(epoch, "GN"));
    for (const System& system : kSystems)
        out.push_back(Gsa(epoch, "GN", &system));
    for (const System& system : kSystems) {
        std::vector<SatView> sats;
        std::copy_if(epoch.sats.begin(), epoch.sats.end(), std::back_inserter(sats),
                     [&system](const SatView& s) { return s.system == system.letter; });
        // One signal a system: every cycle names signal id 1.
        for (auto& gsv : Gsv(sats, system.talker, "1"))
            out.push_back(std::move(gsv));
    }
    out.push_back(Rmc(epoch, "GN"));
    return out;
}

// $GPGGA,hhmmss.ss,lat,N,lon,E,quality,satellites used,HDOP,altitude,M,geoid separation,M,,
std::string NmeaEpochWriter::Gga(const Epoch& epoch, std::string_view talker) const
{
    const std::string time = Time(Split(epoch.utc));
    const std::string head = std::string(talker) + "GGA,";
    if (!epoch.fixed)
        return Frame(head + time + ",,,,,0,00,99.99,,M,,M,,");
    char body[128];
    std::snprintf(body, sizeof body, "%s%s,%s,%s,%d,%02d,%.2f,%.1f,M,47.0,M,,", head.c_str(), time.c_str(),
                  Angle(epoch.latitude, 2, 'N', 'S').c_str(), Angle(epoch.longitude, 3, 'E', 'W').c_str(),
                  m_fixQuality, UsedCount(epoch), Hdop(epoch), epoch.altitude);
    return Frame(body);
}

// $GPGSA,A,mode (1 none, 3 3D),12 satellite ids used,PDOP,HDOP,VDOP; a GN
// one lists a single system's satellites and ends with its system id.
std::string NmeaEpochWriter::Gsa(const Epoch& epoch, std::string_view talker, const System* system)
{
    std::string body = std::string(talker) + (epoch.fixed ? "GSA,A,3," : "GSA,A,1,");
    int slots = 0;
    for (const SatView& sat : epoch.sats) {
        if (epoch.fixed && sat.used && slots < 12 && (!system || sat.system == system->letter)) {
            char prn[8];
            std::snprintf(prn, sizeof prn, "%02d,", sat.prn);
            body += prn;
            ++slots;
        }
    }
    for (; slots < 12; ++slots)
        body += ",";
    if (!epoch.fixed) {
        body += "99.99,99.99,99.99";
    } else {
        const double hdop = Hdop(epoch);
        char dops[48];
        std::snprintf(dops, sizeof dops, "%.2f,%.2f,%.2f", hdop * 1.6, hdop, hdop * 1.2);
        body += dops;
    }
    if (system)
        body += "," + std::to_string(system->id);
    return Frame(body);
}

// $GPGSV,messages,message number,satellites in view,{prn,elevation,azimuth,C/N0} x 4[,signal id]
std::vector<std::string> NmeaEpochWriter::Gsv(const std::vector<SatView>& sats, std::string_view talker,
                                              std::string_view signalId)
{
    const int inView = static_cast<int>(std::min<std::size_t>(sats.size(), 12));
    const int messages = std::max(1, (inView + 3) / 4);
    std::vector<std::string> out;
    for (int m = 0; m < messages; ++m) {
        char head[32];
        std::snprintf(head, sizeof head, "GSV,%d,%d,%02d", messages, m + 1, inView);
        std::string body = std::string(talker) + head;
        for (int k = m * 4; k < std::min(inView, m * 4 + 4); ++k) {
            const SatView& sat = sats[static_cast<std::size_t>(k)];
            char fields[40];
            std::snprintf(fields, sizeof fields, ",%02d,%02d,%03d,", sat.prn, sat.elevation, sat.azimuth);
            body += fields;
            if (sat.cn0) {
                char cn0[8];
                std::snprintf(cn0, sizeof cn0, "%02d", *sat.cn0);
                body += cn0;
            }
        }
        if (!signalId.empty())
            body.append(",").append(signalId);
        out.push_back(Frame(body));
    }
    return out;
}

// $GPRMC,hhmmss.ss,status A/V,lat,N,lon,E,speed knots,course,ddmmyy,,,mode A/N;
// with a fix the mode letter is the GGA quality's: N none, A autonomous, D
// differential, P precise, R RTK fixed, F RTK float, E estimated, M manual,
// S simulator.
std::string NmeaEpochWriter::Rmc(const Epoch& epoch, std::string_view talker) const
{
    const UtcParts t = Split(epoch.utc);
    const std::string head = std::string(talker) + "RMC,";
    char date[40];
    std::snprintf(date, sizeof date, "%02d%02d%02d", t.tm.tm_mday, t.tm.tm_mon + 1, t.tm.tm_year % 100);
    if (!epoch.fixed)
        return Frame(head + Time(t) + ",V,,,,,,," + date + ",,,N");
    char body[128];
    constexpr std::string_view kModes = "NADPRFEMS";
    std::snprintf(body, sizeof body, "%s%s,A,%s,%s,%.3f,%.1f,%s,,,%c", head.c_str(), Time(t).c_str(),
                  Angle(epoch.latitude, 2, 'N', 'S').c_str(), Angle(epoch.longitude, 3, 'E', 'W').c_str(),
                  epoch.speedKnots, epoch.course, date, kModes[static_cast<std::size_t>(m_fixQuality)]);
    return Frame(body);
}

} // namespace vantrel::sim
