#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/TtffModel.h"
#include "sim/UbxPacket.h"

namespace vantrel::sim {

// The command set a module's GPS port speaks: its maker's.
enum class ModuleProtocol { Sirf, Pmtk, Pair, Ubx, Teseo };

// What the module does about one command: the bytes it answers with (often
// none), and the start it makes with the command's name for the truth log.
struct MakerResponse {
    std::string answer;
    std::optional<StartKind> start;
    std::string source;
};

// The restarts and identity queries of one maker's protocol, read as that
// maker's module reads them: the other makers' commands, and anything whose
// checksum is wrong or whose form is not exactly the maker's, get nothing.
//   sirf   $PSRF101 (see RestartSentence); no identity query
//   pmtk   $PMTK101 hot, 102 warm, 103 cold, 104 full cold (as cold), not
//          answered; $PMTK605 -> $PMTK705
//   pair   $PAIR004 hot, 005 warm, 006 cold, each answered by
//          $PAIR001,<command number>,<result> (a result other than 0 refuses
//          the start); $PQTMVERNO -> $PQTMVERNO,<version>,<date>,<time>
//   ubx    UBX-CFG-RST with resetMode 2 (a restart of the GNSS part alone;
//          the modes that reset the whole chip or stop GNSS are not
//          modelled): navBbrMask 0 hot, 1 (ephemeris) warm, anything more
//          cold; not answered. Polls of UBX-MON-VER and UBX-SEC-UNIQID.
//   teseo  $PSTMHOT, $PSTMWARM, $PSTMCOLD, not answered;
//          $PSTMGETSWVER[,N] -> $PSTMVER
// Apart from SiRF's (kept as the station has always written it), a sentence
// has exactly two upper-case hexadecimal checksum digits.
class MakerDialogue {
public:
    // `seed` gives the module's unique id (UBX-SEC-UNIQID); `pairResult` is
    // the result PAIR restarts get.
    MakerDialogue(ModuleProtocol protocol, int pairResult, std::uint64_t seed);

    MakerResponse Handle(const std::string& line) const;
    MakerResponse Handle(const UbxPacket& packet) const;

private:
    MakerResponse Restart(std::string_view command, StartKind kind) const;
    MakerResponse CfgRst(const UbxPacket& packet) const;
    UbxPacket MonVer() const;
    UbxPacket SecUniqId() const;

    ModuleProtocol m_protocol;
    int m_pairResult;
    std::uint64_t m_seed;
};

} // namespace vantrel::sim
