#pragma once

#include "soak/ExchangeJournal.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::soak {

// What a comparison of a port's sent bytes with the station's log found.
struct AuditFigures {
    std::size_t sent = 0;      // bytes the module sent on the port
    std::size_t logged = 0;    // bytes in log.txt, its header lines left out
    std::size_t exchanges = 0; // replies the station's exchanges read from the port
    std::size_t exchanged = 0; // their bytes, found in order in the sent stream
    std::size_t unread = 0;    // sent after the last byte the station took: still in the line at the end
    std::size_t lost = 0;      // sent, before the last byte taken, but neither logged nor read by an exchange
    std::size_t reordered = 0; // bytes logged away from their sent place (each matched to its missing twin)
    std::size_t foreign = 0;   // bytes logged or read by an exchange that were never sent there

    bool Clean() const { return lost == 0 && reordered == 0 && foreign == 0; }
};

// Proves that the station's log of a port holds every byte that the port
// delivered, in order. The reading loop logs what it reads; the line exchanges
// on the same port (the bring-up's NMEA wait, the TTFF restart) read replies
// that never reach the log, and the exchange journal tells where each one
// began. So the sent stream, with the journal's replies taken out where they
// were read, must equal the log up to the last byte the station took; what
// follows was still in the line when the station stopped.
//
// Where they differ, the comparison finds the nearest place where they agree
// again and sorts the bytes in between: sent bytes that are missing are lost,
// logged bytes that were not sent there are foreign, and a missing byte with a
// logged twin close by is a reordered one.
class StreamAudit {
public:
    // Log text after the dated header lines that each program start writes.
    static std::string_view LogBody(std::string_view log);

    static AuditFigures Compare(std::string_view sent, std::string_view logBody,
                                const std::vector<ExchangeRead>& exchanges);

    // Bytes of log needed to agree again after a difference: long enough to
    // hold a time field of the NMEA stream, so that the agreement is not a
    // repeated sentence.
    static constexpr std::size_t kAnchor = 512;
    // How far a missing run may reach, and how many logged bytes a difference
    // may hold, before the comparison gives up on realigning.
    static constexpr std::size_t kMaxSentSkip = 4 << 20;
    static constexpr std::size_t kMaxLogSkip = 64;
    // How far a reordered byte may be from its sent place.
    static constexpr std::size_t kReorderReach = 64;
};

} // namespace vantrel::soak
