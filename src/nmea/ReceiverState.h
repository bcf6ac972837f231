#pragma once
// Everything the receiver has decoded from the module's NMEA output, as
// received and as values, and what it has counted about the line. The texts
// are kept exactly as the sentences carried them, since the window shows
// them so; the values are what tools and reports compute with.
#include "nmea/Constellation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// The sentence kinds the receiver decodes, in the order it tries them.
enum class SentenceKind : std::size_t { ChipFix, Gga, Rmc, Gsa, Gsv };
constexpr std::size_t kSentenceKinds = 5;

// One satellite channel: five texts as received. `used` is "1" when the last
// GSA listed the channel's satellite, else empty.
struct ReceiverChannel {
    std::string prn;
    std::string elevation;
    std::string azimuth;
    std::string snr;
    std::string used;
};
constexpr std::size_t kReceiverChannels = 12;
using ReceiverChannels = std::array<ReceiverChannel, kReceiverChannels>;

// Every talker's satellites: one satellite in view as the last complete GSV
// cycle of its talker gave it, with its texts as received.
struct SkySatellite {
    SatelliteId id;
    std::string elevation;
    std::string azimuth;
    std::string snr;
    bool used = false; // the last GSA that covers its system listed it
};

// One system's satellites: in view, used, and the mean C/N0 of the used ones
// that carry one.
struct ConstellationCounts {
    char system = 'G';
    int inView = 0;
    int used = 0;
    std::optional<double> meanCn0;

    bool operator==(const ConstellationCounts&) const = default;
};

struct UtcTime {
    int hour = 0;
    int minute = 0;
    double second = 0; // with the fraction the sentence gave
};

struct UtcDate {
    int day = 0;
    int month = 0;
    int year = 0; // two digits as sent: 1980 to 2079
};

// What a tester wants to know about the line.
struct LineCounts {
    std::array<std::uint64_t, kSentenceKinds> sentences{}; // by SentenceKind
    // Damage is counted on sentence text alone (IsSentenceText), never on
    // binary or other text.
    std::uint64_t checksumMismatches = 0; // counted; the sentence is still taken
    std::uint64_t tooShort = 0;           // fewer fields than the kind carries
    std::uint64_t unknown = 0;            // sentence text that no kind names
    std::uint64_t utcGaps = 0;            // epochs more than a second after the last

    std::uint64_t Sentences(SentenceKind kind) const { return sentences[static_cast<std::size_t>(kind)]; }
};

struct ReceiverState {
    // GGA: time, position and altitude as received, and as values (none
    // where the field is empty or unreadable).
    std::string utc;
    std::optional<UtcTime> utcTime;
    std::string latitude;
    std::string latitudeHemisphere;
    std::string longitude;
    std::string longitudeHemisphere;
    std::optional<double> latitudeDeg;  // north positive
    std::optional<double> longitudeDeg; // east positive
    std::string altitude;
    std::string altitudeUnit;
    std::optional<double> altitudeM;
    int quality = 0;
    // The last GGA had no time, latitude or longitude (all read as 0).
    bool noPosition = true;
    // The fix flag: what the TTFF cycle waits for. Only the chip's report
    // sets it when that decides the fix; blanking the satellites clears it.
    bool fixed = false;
    // The last word on the fix, the GGA quality or the chip's report, said
    // fixed: what the fix label shows.
    bool fixReported = false;

    // RMC: the speed over ground in knots (0 for an empty field) and the date.
    double speedKnots = 0;
    std::string date;
    std::optional<UtcDate> utcDate;

    // PGLOR,FIX: true from that piece until the next one; the chip's own
    // time to first fix, in seconds, kept until the next report.
    bool chipFix = false;
    float chipTtff = 0.0f;

    // GSA: the satellite ids it lists; GSV: the channels, the count in view,
    // and the cycle (its total, the last message's number, the messages of
    // the first three stored since the cycle last completed).
    ReceiverChannels channels;
    std::array<int, kReceiverChannels> gsaIds{};
    int satsInView = 0;
    int gsvTotal = 0;
    int gsvNumber = 0;
    std::array<bool, 3> gsvSeen{};

    // Decoding every talker: all satellites in view, each system's at most
    // once, and the counts by system in letter order. Empty for GP alone.
    std::vector<SkySatellite> sky;
    std::vector<ConstellationCounts> constellations;

    LineCounts counts;

    double SpeedKmh() const { return speedKnots * 1.852; }
};

} // namespace vantrel
