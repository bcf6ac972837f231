#pragma once
// The receiver: takes the pieces that NmeaFramer cuts from the GPS port's
// reads, decodes the sentences it knows into ReceiverState and tells what
// each piece updated, so that a view paints just that. No window, no files;
// one thread at a time.
#include "nmea/FixQualities.h"
#include "nmea/NmeaField.h"
#include "nmea/ReceiverState.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Which talkers' GGA, RMC, GSA and GSV the receiver decodes: GP alone, as the
// station's view was made for, or every system's (GN, GL, GA, GB, BD, GQ, QZ,
// GI and GP).
enum class Talkers { Gp, All };

// What a piece updated (written, possibly with the value it had), one bit
// each; a view repaints these in this order.
namespace ReceiverUpdate {
enum : unsigned {
    ChipFix = 1u << 0,      // the chip reported its fix: chipFix, chipTtff, fixed, fixReported
    Gga = 1u << 1,          // time, position, altitude, quality, noPosition, fixReported
    FixFlag = 1u << 2,      // GGA wrote the fix flag
    Rmc = 1u << 3,          // speed and date
    Gsa = 1u << 4,          // the used marks of the channels
    Gsv = 1u << 5,          // channels, count in view, cycle
    CycleComplete = 1u << 6, // a GSV cycle has come in whole: time to redraw the sky
    Cleared = 1u << 7,      // satellites blanked and the fix flag cleared (no position)
};
}

class NmeaReceiver {
public:
    // When set, only the chip's fix report sets the fix flag: GGA can clear
    // it but not set it.
    void SetChipReportDecidesFix(bool decides) { m_chipDecidesFix = decides; }
    // GP alone unless set otherwise.
    void SetTalkers(Talkers talkers) { m_talkers = talkers; }
    // The GGA qualities that report a fix; 1 and 2 unless set otherwise.
    void SetFixQualities(const vantrel::FixQualities& qualities) { m_fixQualities = qualities; }

    // One piece of a read, the final empty one included; a ReceiverUpdate mask.
    unsigned Take(std::string_view piece);
    // Blanks the satellite channels and clears the fix flag, as a piece does
    // while there is no position.
    void ClearSatellites();

    const ReceiverState& State() const { return m_state; }

private:
    unsigned TakeChipFix(const NmeaFields& fields);
    unsigned EndChipFix();
    unsigned TakeGga(const NmeaFields& fields);
    unsigned TakeRmc(const NmeaFields& fields);
    unsigned TakeGsa(const NmeaFields& fields);
    unsigned TakeGsv(const NmeaFields& fields);
    unsigned ClearUnlessPositioned();
    void CountEpoch();
    std::string UsedMark(const std::string& prn) const;
    bool Names(std::string_view piece, std::string_view name) const;
    void TakeSystemGsa(const NmeaFields& fields);
    unsigned TakeSystemGsv(const NmeaFields& fields);
    void ShowSky();

    struct Sentence {
        // Found anywhere in the piece; talkers other than GP are not decoded.
        std::string_view name;
        SentenceKind kind;
        // Fields the sentence carries; a shorter one is counted and still taken.
        std::size_t minFields;
        unsigned (NmeaReceiver::*take)(const NmeaFields& fields);
        // What every other piece does, the empty one that ends a read included.
        unsigned (NmeaReceiver::*otherwise)();
    };
    static const Sentence kSentences[];

    ReceiverState m_state;
    bool m_chipDecidesFix = false;
    vantrel::FixQualities m_fixQualities = vantrel::FixQualities::Standard();
    // The whole UTC second of the last epoch, for the gap count.
    std::optional<long> m_lastEpochSecond;

    Talkers m_talkers = Talkers::Gp;
    // Every talker: the GSV cycles by talker and signal (the cycle coming in
    // and the last complete one), and the numbers each system's last GSA
    // listed.
    struct GsvCycle {
        std::vector<SkySatellite> incoming;
        std::vector<SkySatellite> complete;
    };
    std::map<std::string, GsvCycle> m_cycles;
    // The cycle each talker's next message continues.
    std::map<std::string, std::string> m_openCycles;
    // The fields of the piece being decoded.
    std::size_t m_pieceFields = 0;
    std::map<char, std::set<int>> m_used;
};

} // namespace vantrel
