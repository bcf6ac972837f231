#include "nmea/NmeaReceiver.h"

#include "nmea/NmeaChecksum.h"
#include "nmea/SentenceText.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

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

// The talker of a sentence from its first slot, "$GNGSA": the two letters
// before the sentence's own three.
std::string_view TalkerOf(std::string_view slot0)
{
    return slot0.size() >= 5 ? slot0.substr(slot0.size() - 5, 2) : std::string_view();
}

// The C/N0 of a satellite for ordering; -1 while it is not tracked.
double Strength(const SkySatellite& satellite)
{
    if (satellite.snr.empty())
        return -1;
    const double cn0 = NmeaDouble(satellite.snr);
    return std::isfinite(cn0) ? cn0 : -1;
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
    // Other text, binary among it, is still decoded where it names a
    // sentence, but never counts as a damaged or unknown sentence.
    const bool sentenceText = vantrel::IsSentenceText(piece);
    std::optional<NmeaFields> fields;
    for (const Sentence& sentence : kSentences) {
        if (!Names(piece, sentence.name)) {
            if (sentence.otherwise)
                updated |= (this->*sentence.otherwise)();
            continue;
        }
        known = true;
        ++m_state.counts.sentences[static_cast<std::size_t>(sentence.kind)];
        m_pieceFields = FieldCount(piece);
        if (m_pieceFields < sentence.minFields && sentenceText)
            ++m_state.counts.tooShort;
        if (!fields)
            fields = SplitNmeaFields(piece);
        updated |= (this->*sentence.take)(*fields);
    }
    if (sentenceText) {
        if (!known)
            ++m_state.counts.unknown;
        if (NmeaChecksumMatches(piece) == false)
            ++m_state.counts.checksumMismatches;
    }
    return updated;
}

bool NmeaReceiver::Names(std::string_view piece, std::string_view name) const
{
    // GP alone: the name anywhere in the piece. Every talker: "$", a talker,
    // then the sentence's own three letters.
    if (m_talkers == Talkers::Gp || name.substr(0, 2) != "GP")
        return piece.find(name) != std::string_view::npos;
    const std::string_view kind = name.substr(2);
    for (std::size_t at = piece.find('$'); at != std::string_view::npos; at = piece.find('$', at + 1)) {
        const std::string_view rest = piece.substr(at + 1);
        if (rest.size() >= 5 && Constellation::IsTalker(rest.substr(0, 2)) && rest.substr(2, 3) == kind)
            return true;
    }
    return false;
}

void NmeaReceiver::ClearSatellites()
{
    m_state.channels = {};
    m_state.satsInView = 0;
    m_state.fixed = false;
    m_cycles.clear();
    m_openCycles.clear();
    m_state.sky.clear();
    m_state.constellations.clear();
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
// dddmm.mmmm and E/W; 6 quality (see FixQualities);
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
    s.fixReported = m_fixQualities.Counts(s.quality);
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
    if (m_talkers == Talkers::All) {
        TakeSystemGsa(fields);
        return ReceiverUpdate::Gsa;
    }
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
    if (m_talkers == Talkers::All)
        return TakeSystemGsv(fields);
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

// Every talker: $GNGSA,A,3,03,19,27,13,,,,,,,,,2.75,2.56,1.00,1*10
// The same fields as GP's, and in NMEA 4.10 a system id (18): 1 GPS,
// 2 GLONASS, 3 Galileo, 4 BeiDou, 5 QZSS, 6 NavIC. A list replaces the used
// numbers of each system it covers: the talker's, the system id's, or, for
// a GN list without one, the systems its numbers fall in; a GN list without
// either (no fix) leaves no satellite used.
void NmeaReceiver::TakeSystemGsa(const NmeaFields& fields)
{
    char system = Constellation::OfTalker(TalkerOf(fields[0]));
    if (system == 0)
        system = Constellation::OfSystemId(NmeaInt(fields[18]));
    std::map<char, std::set<int>> listed;
    if (system != 0)
        listed[system];
    for (std::size_t k = 0; k < m_state.gsaIds.size(); ++k) {
        const int number = NmeaInt(fields[3 + k]);
        if (number <= 0)
            continue;
        const SatelliteId id = Constellation::Identify(system, number);
        listed[id.system].insert(id.number);
    }
    if (listed.empty())
        m_used.clear();
    for (auto& [covered, numbers] : listed)
        m_used[covered] = std::move(numbers);
    ShowSky();
}

// Every talker: $GLGSV,3,1,09,65,29,113,25,73,51,049,31,... and NMEA 4.10's
// signal id after the satellites of a message. A cycle, of any length, is
// its talker's from its first message to its last, under the signal its
// first message names (receivers differ in whether every message names it);
// its satellites count once it is complete, so that one system's or one
// signal's cycle never wipes another's.
unsigned NmeaReceiver::TakeSystemGsv(const NmeaFields& fields)
{
    ReceiverState& s = m_state;
    const int total = NmeaInt(fields[1]);
    const int number = NmeaInt(fields[2]);
    s.gsvTotal = total;
    s.gsvNumber = number;
    const char system = Constellation::OfTalker(TalkerOf(fields[0]));
    // Four fields a satellite after the first three, and one more for a
    // signal id.
    const std::size_t after = m_pieceFields > 3 ? m_pieceFields - 3 : 0;
    const bool signalNamed = after % 4 == 1;
    const std::size_t carried = std::min<std::size_t>(signalNamed ? after / 4 : (after + 3) / 4, 4);
    const std::string talker(TalkerOf(fields[0]));
    if (number == 1 || !m_openCycles.count(talker))
        m_openCycles[talker] = talker + "/" + (signalNamed ? fields[4 + 4 * carried] : std::string());
    GsvCycle& cycle = m_cycles[m_openCycles[talker]];
    if (number == 1)
        cycle.incoming.clear();
    for (std::size_t k = 0; k < carried; ++k) {
        const int satellite = NmeaInt(fields[4 + 4 * k]);
        if (satellite <= 0)
            continue;
        cycle.incoming.push_back(SkySatellite{Constellation::Identify(system, satellite), fields[5 + 4 * k],
                                              fields[6 + 4 * k], fields[7 + 4 * k], false});
    }
    if (number < 1 || number != total)
        return ReceiverUpdate::Gsv;
    cycle.complete = std::move(cycle.incoming);
    cycle.incoming.clear();
    ShowSky();
    return ReceiverUpdate::Gsv | ReceiverUpdate::CycleComplete;
}

// The sky of every complete cycle, a satellite seen on several signals once
// with its strongest; its used marks; the counts by system; and the twelve
// channels: used satellites first, then the strongest.
void NmeaReceiver::ShowSky()
{
    ReceiverState& s = m_state;
    std::map<SatelliteId, SkySatellite> merged;
    for (const auto& [key, cycle] : m_cycles) {
        for (const SkySatellite& satellite : cycle.complete) {
            const auto [at, added] = merged.emplace(satellite.id, satellite);
            if (!added && Strength(satellite) > Strength(at->second))
                at->second = satellite;
        }
    }
    s.sky.clear();
    s.constellations.clear();
    for (auto& [id, satellite] : merged) {
        const auto used = m_used.find(id.system);
        satellite.used = used != m_used.end() && used->second.count(id.number) > 0;
        s.sky.push_back(satellite);
    }
    std::map<char, std::pair<double, int>> cn0; // sum and count of the used with a C/N0
    for (const SkySatellite& satellite : s.sky) {
        if (s.constellations.empty() || s.constellations.back().system != satellite.id.system)
            s.constellations.push_back({satellite.id.system, 0, 0, std::nullopt});
        ConstellationCounts& counts = s.constellations.back();
        ++counts.inView;
        if (!satellite.used)
            continue;
        ++counts.used;
        if (Strength(satellite) > 0) {
            auto& [sum, count] = cn0[satellite.id.system];
            sum += Strength(satellite);
            ++count;
            counts.meanCn0 = sum / count;
        }
    }
    s.satsInView = static_cast<int>(s.sky.size());

    std::vector<const SkySatellite*> order;
    for (const SkySatellite& satellite : s.sky)
        order.push_back(&satellite);
    std::stable_sort(order.begin(), order.end(), [](const SkySatellite* a, const SkySatellite* b) {
        if (a->used != b->used)
            return a->used;
        return Strength(*a) > Strength(*b);
    });
    s.channels = {};
    for (std::size_t i = 0; i < order.size() && i < s.channels.size(); ++i) {
        const SkySatellite& satellite = *order[i];
        s.channels[i] = ReceiverChannel{Constellation::Label(satellite.id), satellite.elevation, satellite.azimuth, satellite.snr,
                                        satellite.used ? "1" : ""};
    }
}

} // namespace vantrel
