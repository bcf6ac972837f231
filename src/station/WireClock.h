#pragma once
// The TTFF of one trial timed on the wire: from the moment the restart went
// out to the moment the first byte of the first sentence reporting a fix
// (after one reporting none) came in, both on the steady clock.
//
// The ticks of the TTFF cycle see the fix only when the reading loop has
// handled a whole read and the window's thread has run its timer; this clock
// sees every byte of the GPS stream as the serial port takes it in, the
// replies that the restart exchange reads included, and keeps when each
// sentence began. It decodes the sentences as the window's receiver does, so
// both agree on what reports a fix.
//
// Threads: Take runs on whichever thread reads the port (under the port's
// lock, so in stream order); the others on the window's thread.
#include "nmea/NmeaFramer.h"
#include "nmea/NmeaReceiver.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace vantrel {

class WireClock {
public:
    using Clock = std::chrono::steady_clock;
    // When the byte at a stream offset came in; none when not known.
    using ArrivalOf = std::function<std::optional<Clock::time_point>(std::uint64_t offset)>;

    struct Trial {
        bool timed = false; // the restart's moment was known
        std::optional<double> ttffMs;  // to the first sentence reporting a fix after fix loss
        std::optional<double> noFixMs; // to the first sentence reporting no fix
        std::optional<double> chipTtff; // the module's own report, seconds, after the fix loss
        int epochs = 0;                 // to the fix, or to Finish without one
        int checksumErrors = 0;
    };

    // A restart is about to go out: from now on the stream is read for the
    // trial, decoded with the window's settings.
    void Arm(bool chipReportDecidesFix, Talkers talkers,
             const vantrel::FixQualities& qualities = vantrel::FixQualities::Standard());
    // When the restart went out (its last byte written, or the runner
    // started). Sentences that came in before it do not count.
    void RestartedAt(Clock::time_point at);
    // A text of the stream and the offset of its first byte; nothing happens
    // unless armed.
    void Take(std::uint64_t offset, std::string_view text, const ArrivalOf& arrivalOf);
    // What the trial measured; the clock stops reading until armed again.
    Trial Finish();

private:
    // A sentence that came in: when, and what it said.
    struct Sighting {
        Clock::time_point at;
        std::optional<bool> fixed; // it reported a fix or none
        bool epoch = false;
        bool badChecksum = false;
        std::optional<double> chipTtff;
    };
    Sighting Decode(std::string_view piece);
    void Count(const Sighting& sighting);

    std::mutex m_mutex;
    bool m_armed = false;
    std::optional<Clock::time_point> m_restartAt;
    // Sightings while the moment of the restart is not known yet: the
    // replies of the restart exchange.
    std::vector<Sighting> m_early;
    std::uint64_t m_nextOffset = 0;
    NmeaFramer m_framer;
    NmeaReceiver m_receiver;
    Trial m_trial;
    bool m_fixGone = false;
    bool m_fixBack = false;
};

} // namespace vantrel
