#include "sim/BinaryEpochWriter.h"

#include <chrono>
#include <cmath>

#include "sim/PayloadWriter.h"
#include "sim/UbxPacket.h"

namespace vantrel::sim {

namespace {

using namespace std::chrono;

constexpr std::uint8_t kClassNav = 0x01, kIdNavPvt = 0x07, kIdNavSat = 0x35;

// GPS time runs ahead of UTC by the leap seconds since 1980.
constexpr std::int64_t kGpsEpochUnixMs = 315'964'800'000;
constexpr std::int64_t kLeapSecondsMs = 18'000;
constexpr std::int64_t kWeekMs = 604'800'000;

// The GPS time of week of the epoch, in milliseconds (UBX's iTOW).
std::int64_t TimeOfWeek(const Epoch& epoch)
{
    const std::int64_t unixMs = floor<milliseconds>(epoch.utc).time_since_epoch().count();
    return (unixMs - kGpsEpochUnixMs + kLeapSecondsMs) % kWeekMs;
}

std::int64_t Scaled(double value, double scale)
{
    return std::llround(value * scale);
}

// UBX's GNSS ids and satellite numbers: GPS 0, Galileo 2, GLONASS 6 (slots 1-24).
int GnssId(char system)
{
    return system == 'E' ? 2 : system == 'R' ? 6 : 0;
}

int SvId(const SatView& sat)
{
    return sat.system == 'R' ? sat.prn - 64 : sat.prn;
}

} // namespace

std::vector<std::string> BinaryEpochWriter::Write(const Epoch& epoch) const
{
    switch (m_output) {
    case BinaryOutput::None:
        break;
    case BinaryOutput::Ubx:
        return {NavPvt(epoch), NavSat(epoch)};
    case BinaryOutput::Quectel:
        return {QuectelSatellites(epoch)};
    }
    return {};
}

std::string BinaryEpochWriter::NavPvt(const Epoch& epoch) const
{
    const auto ms = floor<milliseconds>(epoch.utc);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss time{ms - day};
    // hAcc 2573 mm is "\r\n" and vAcc 3620 mm "$\x0e": see the class comment.
    constexpr std::int64_t kHAccMm = 0x0A0D, kVAccMm = 0x0E24, kUnknown = 0xFFFFFFFF;
    const bool fixed = epoch.fixed;
    const bool differential = m_fixQuality == 2 || m_fixQuality == 4 || m_fixQuality == 5;
    const int carrier = m_fixQuality == 4 ? 2 : m_fixQuality == 5 ? 1 : 0; // fixed or float ambiguities
    const int flags = fixed ? 0x01 | (differential ? 0x02 : 0) | carrier << 6 : 0;
    const int used = NmeaEpochWriter::UsedCount(epoch);
    constexpr double kGeoidSeparationM = 47.0; // as GGA gives it
    constexpr double kMmPerSecondPerKnot = 514.444;

    PayloadWriter p;
    p.Number(TimeOfWeek(epoch), 4);
    p.Number(static_cast<int>(date.year()), 2).Number(static_cast<unsigned>(date.month()), 1);
    p.Number(static_cast<unsigned>(date.day()), 1);
    p.Number(time.hours().count(), 1).Number(time.minutes().count(), 1).Number(time.seconds().count(), 1);
    p.Number(0x07, 1); // valid date, valid time, fully resolved
    p.Number(fixed ? 20 : kUnknown, 4);                   // tAcc, ns
    p.Number(time.subseconds().count() * 1'000'000, 4);   // nano
    p.Number(fixed ? 3 : 0, 1).Number(flags, 1).Number(0, 1).Number(used, 1);
    p.Number(Scaled(epoch.longitude, 1e7), 4).Number(Scaled(epoch.latitude, 1e7), 4);
    p.Number(Scaled(epoch.altitude + kGeoidSeparationM, 1e3), 4).Number(Scaled(epoch.altitude, 1e3), 4);
    p.Number(fixed ? kHAccMm : kUnknown, 4).Number(fixed ? kVAccMm : kUnknown, 4);
    p.Number(0, 4).Number(0, 4).Number(0, 4); // velocity north, east, down
    p.Number(Scaled(epoch.speedKnots, kMmPerSecondPerKnot), 4).Number(Scaled(epoch.course, 1e5), 4);
    p.Number(fixed ? 150 : kUnknown, 4).Number(fixed ? 18'000'000 : kUnknown, 4); // sAcc, headAcc
    p.Number(used > 0 ? Scaled(NmeaEpochWriter::Hdop(epoch) * 1.6, 100) : 9999, 2); // pDOP
    p.Number(0, 6).Number(0, 4).Number(0, 2).Number(0, 2); // reserved, headVeh, magDec, magAcc
    return UbxPacket{kClassNav, kIdNavPvt, p.Bytes()}.Encode();
}

// A header, then twelve bytes a satellite.
std::string BinaryEpochWriter::NavSat(const Epoch& epoch)
{
    PayloadWriter p;
    p.Number(TimeOfWeek(epoch), 4).Number(1, 1).Number(static_cast<std::int64_t>(epoch.sats.size()), 1);
    p.Number(0, 2);
    for (const SatView& sat : epoch.sats) {
        // Quality 7: code and carrier locked; 4: code locked; 1: searching. Healthy.
        const int quality = !sat.cn0 ? 1 : sat.used ? 7 : 4;
        p.Number(GnssId(sat.system), 1).Number(SvId(sat), 1).Number(sat.cn0.value_or(0), 1);
        p.Number(sat.elevation, 1).Number(sat.azimuth, 2).Number(0, 2); // pseudorange residual
        p.Number(quality | (sat.used ? 0x08 : 0) | 0x10, 4);
    }
    return UbxPacket{kClassNav, kIdNavSat, p.Bytes()}.Encode();
}

// The time of the UTC day in milliseconds and the number of satellites, then
// for each its system letter, number, elevation, azimuth (u16) and C/N0 (0
// while not tracked).
std::string BinaryEpochWriter::QuectelSatellites(const Epoch& epoch)
{
    const auto ms = floor<milliseconds>(epoch.utc);
    PayloadWriter p;
    p.Number((ms - floor<days>(ms)).count(), 4).Number(static_cast<std::int64_t>(epoch.sats.size()), 1);
    for (const SatView& sat : epoch.sats) {
        p.Number(sat.system, 1).Number(sat.prn, 1).Number(sat.elevation, 1).Number(sat.azimuth, 2);
        p.Number(sat.cn0.value_or(0), 1);
    }
    return QuectelFrame(kQuectelSatellites, p.Bytes());
}

std::string BinaryEpochWriter::QuectelFrame(std::uint16_t id, std::string_view payload)
{
    PayloadWriter checked;
    checked.Number(id, 2).Number(static_cast<std::int64_t>(payload.size()), 2);
    std::string body = checked.Bytes();
    body.append(payload);
    unsigned char sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    return std::string("\x04$") + body + static_cast<char>(sum) + "\r\n";
}

} // namespace vantrel::sim
