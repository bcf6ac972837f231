#include "nmea/NmeaReceiver.h"

#include "nmea/NmeaChecksum.h"

#include <algorithm>
#include <cmath>

namespace {

bool Digits(std::string_view text, std::size_t count)
{
    return text.size() >= count &&
           std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

int TwoDigits(std::string_view text, std::size_t pos)
{
    return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
}

// hhmmss with an optional fraction; none unless the six digits are there.
// A minute has 61 seconds at the most, with a leap second.
constexpr double kSecondsAMinuteAtMost = 61;

std::optional<UtcTime> ReadTime(std::string_view text)
{
    if (!Digits(text, 6))
        return std::nullopt;
    // More digits than a second has, or an exponent, make no clock time.
    const double second = NmeaDouble(text.substr(4));
    if (!(second >= 0 && second < kSecondsAMinuteAtMost))
        return std::nullopt;
    return UtcTime{TwoDigits(text, 0), TwoDigits(text, 2), second};
}

// ddmmyy; the century from the two digits as NMEA 0183 leaves it open.
std::optional<UtcDate> ReadDate(std::string_view text)
{
    if (!Digits(text, 6))
        return std::nullopt;
    const int year = TwoDigits(text, 4);
    return UtcDate{TwoDigits(text, 0), TwoDigits(text, 2), year < 80 ? 2000 + year : 1900 + year};
}

// The fields a sentence carries: its commas before the checksum.
std::size_t FieldCount(std::string_view piece)
{
    const std::string_view body = piece.substr(0, piece.find('*'));
    return static_cast<std::size_t>(std::count(body.begin(), body.end(), ','));
}

} // namespace

// Every piece passes every row, in this order.
const NmeaReceiver::Sentence NmeaReceiver::kSentences[] = {
    // The chip's own fix report; any later piece ends it.
    {"PGLOR,FIX", SentenceKind::ChipFix, 2, &NmeaReceiver::TakeChipFix, &NmeaReceiver::EndChipFix},
    // Time, position, altitude and the fix flag.
    {"GPGGA", SentenceKind::Gga, 14, &NmeaReceiver::TakeGga, nullptr},
    // Speed over ground and date.
    {"GPRMC", SentenceKind::Rmc, 11, &NmeaReceiver::TakeRmc, nullptr},
    // Satellites used in the fix.
    {"GPGSA", SentenceKind::Gsa, 17, &NmeaReceiver::TakeGsa, nullptr},
    // Satellites in view; while there is no position, other pieces blank them.
    {"GPGSV", SentenceKind::Gsv, 3, &NmeaReceiver::TakeGsv, &NmeaReceiver::ClearUnlessPositioned},
};

unsigned NmeaReceiver::Take(std::string_view piece)
{
    unsigned updated = 0;
    bool known = false;
    std::optional<NmeaFields> fields;
    for (const Sentence& sentence : kSentences) {
        if (piece.find(sentence.name) == std::string_view::npos) {
            if (sentence.otherwise)
                updated |= (this->*sentence.otherwise)();
            continue;
        }
        known = true;
        ++m_state.counts.sentences[static_cast<std::size_t>(sentence.kind)];
        if (FieldCount(piece) < sentence.minFields)
            ++m_state.counts.tooShort;
        if (!fields)
            fields = SplitNmeaFields(piece);
        updated |= (this->*sentence.take)(*fields);
    }
    if (piece.find('$') != std::string_view::npos) {
        if (!known)
            ++m_state.counts.unknown;
        if (NmeaChecksumMatches(piece) == false)
            ++m_state.counts.checksumMismatches;
    }
    return updated;
}

void NmeaReceiver::ClearSatellites()
{
    m_state.channels = {};
    m_state.satsInView = 0;
    m_state.fixed = false;
}

// $PGLOR,FIX,12.5*3A
// The chip's own fix report. 1 FIX; 2 the chip's time to first fix in seconds.
unsigned NmeaReceiver::TakeChipFix(const NmeaFields& fields)
{
    m_state.chipTtff = static_cast<float>(NmeaDouble(fields[2]));
    m_state.fixed = true;
    m_state.fixReported = true;
    m_state.chipFix = true;
    return ReceiverUpdate::ChipFix;
}

unsigned NmeaReceiver::EndChipFix()
{
    m_state.chipFix = false;
    return 0;
}

// $GPGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*5C
// 1 UTC time hhmmss.ss; 2-3 latitude ddmm.mmmm and N/S; 4-5 longitude
// dddmm.mmmm and E/W; 6 quality (0 none, 1 GPS, 2 DGPS, 6 dead reckoning...);
// 7 satellites used; 8 HDOP; 9-10 altitude above mean sea level and its unit;
// 11-12 geoid separation and unit; 13-14 DGPS age and station.
unsigned NmeaReceiver::TakeGga(const NmeaFields& fields)
{
    ReceiverState& s = m_state;
    s.noPosition = NmeaInt(fields[1]) == 0 && NmeaInt(fields[2]) == 0 && NmeaInt(fields[4]) == 0;
    s.utc = fields[1];
    s.utcTime = ReadTime(fields[1]);
    s.latitude = fields[2];
    s.latitudeHemisphere = fields[3];
    s.longitude = fields[4];
    s.longitudeHemisphere = fields[5];
    s.latitudeDeg = NmeaDegrees(fields[2], fields[3]);
    s.longitudeDeg = NmeaDegrees(fields[4], fields[5]);
    s.altitude = fields[9];
    s.altitudeUnit = fields[10];
    s.altitudeM.reset();
    if (!fields[9].empty() && std::isfinite(NmeaDouble(fields[9])))
        s.altitudeM = NmeaDouble(fields[9]);
    s.quality = NmeaInt(fields[6]);
    CountEpoch();

    unsigned updated = ReceiverUpdate::Gga;
    s.fixReported = s.quality == 1 || s.quality == 2;
    if (s.fixReported) {
        if (!m_chipDecidesFix) {
            s.fixed = true;
            updated |= ReceiverUpdate::FixFlag;
        }
    } else {
        s.fixed = false;
        updated |= ReceiverUpdate::FixFlag;
    }
    return updated;
}

void NmeaReceiver::CountEpoch()
{
    if (!m_state.utcTime)
        return;
    constexpr long kDay = 86400;
    const UtcTime& t = *m_state.utcTime;
    const long second = t.hour * 3600L + t.minute * 60L + static_cast<long>(std::floor(t.second));
    // Several sentences a second share their epoch; midnight is no gap.
    if (m_lastEpochSecond && second != *m_lastEpochSecond &&
        ((second - *m_lastEpochSecond) % kDay + kDay) % kDay != 1)
        ++m_state.counts.utcGaps;
    m_lastEpochSecond = second;
}

// $GPRMC,171002.972,A,5200.8519,N,00421.7812,E,000.0,000.0,120610,,,A*6A
// 1 UTC time; 2 status A valid, V void; 3-6 position; 7 speed over ground in
// knots; 8 course; 9 date ddmmyy; 10-11 magnetic variation; 12 mode.
unsigned NmeaReceiver::TakeRmc(const NmeaFields& fields)
{
    m_state.speedKnots = NmeaDouble(fields[7]);
    m_state.date = fields[9];
    m_state.utcDate = ReadDate(fields[9]);
    return ReceiverUpdate::Rmc;
}

// $GPGSA,A,3,14,30,09,29,02,27,04,31,,,,,2.3,1.0,2.0*35
// 1 mode A/M; 2 fix 1 none, 2 2D, 3 3D; 3-14 ids of the satellites used in
// the fix, in no particular order; 15-17 PDOP, HDOP, VDOP.
unsigned NmeaReceiver::TakeGsa(const NmeaFields& fields)
{
    for (std::size_t k = 0; k < m_state.gsaIds.size(); ++k)
        m_state.gsaIds[k] = NmeaInt(fields[3 + k]);
    // A channel counts as used when it shows one of the listed satellites,
    // wherever GSA lists it.
    for (ReceiverChannel& channel : m_state.channels)
        channel.used = UsedMark(channel.prn);
    return ReceiverUpdate::Gsa;
}

std::string NmeaReceiver::UsedMark(const std::string& prn) const
{
    const int id = NmeaInt(prn);
    if (id == 0)
        return {};
    const auto& ids = m_state.gsaIds;
    return std::find(ids.begin(), ids.end(), id) != ids.end() ? "1" : "";
}

// $GPGSV,3,1,11,12,73,067,,30,67,271,39,14,44,267,,09,28,136,*70
// 1 messages in this cycle; 2 this message's number; 3 satellites in view;
// then up to four satellites: id, elevation and azimuth in degrees, C/N0 in
// dB-Hz (empty while the satellite is not tracked). Message m fills channels
// 4(m-1) to 4(m-1)+3; a fourth message finds no channels.
unsigned NmeaReceiver::TakeGsv(const NmeaFields& fields)
{
    ReceiverState& s = m_state;
    const int total = NmeaInt(fields[1]);
    const int number = NmeaInt(fields[2]);
    s.gsvTotal = total;
    s.gsvNumber = number;
    s.satsInView = NmeaInt(fields[3]);

    if (number >= 1 && number <= 3) {
        for (std::size_t k = 0; k < 4; ++k) {
            ReceiverChannel& channel = s.channels[4 * static_cast<std::size_t>(number - 1) + k];
            channel.prn = fields[4 + 4 * k];
            channel.elevation = fields[5 + 4 * k];
            channel.azimuth = fields[6 + 4 * k];
            channel.snr = fields[7 + 4 * k];
            channel.used = UsedMark(channel.prn);
        }
        s.gsvSeen[static_cast<std::size_t>(number - 1)] = true;
    }

    // A cycle is complete on the message that completes it: up to three
    // messages, the one that sets the last of their flags; beyond three,
    // whose messages find no channels, the cycle's last message once the
    // first three are in.
    const int stored = std::clamp(total, 0, 3);
    auto& seen = s.gsvSeen;
    const bool complete = stored > 0 && std::all_of(seen.begin(), seen.begin() + stored, [](bool b) { return b; }) &&
                          (total <= 3 || number == total);
    if (!complete)
        return ReceiverUpdate::Gsv;
    std::fill(seen.begin(), seen.begin() + stored, false);
    return ReceiverUpdate::Gsv | ReceiverUpdate::CycleComplete;
}

unsigned NmeaReceiver::ClearUnlessPositioned()
{
    if (!m_state.noPosition)
        return 0;
    ClearSatellites();
    return ReceiverUpdate::Cleared;
}
