#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "sim/BinaryEpochWriter.h"
#include "sim/NmeaEpochWriter.h"
#include "sim/SentenceCorrupter.h"
#include "sim/SkyModel.h"
#include "sim/TruthLog.h"
#include "sim/TtffModel.h"

namespace vantrel::sim {

struct EngineConfig {
    double rateHz = 1.0;
    double timeScale = 1.0; // the module's clock runs this many times faster
    TtffModel ttff;
    bool neverFix = false;
    double garbage = 0.0;   // fraction of sentences spoiled
    bool chipFixReport = false; // "$PGLOR,FIX,<ttff>" once a start has fixed
    TalkerSet talkers = TalkerSet::Gp; // GN: a GPS, GLONASS and Galileo sky
    int fixQuality = 1;     // the GGA quality of a fix
    BinaryOutput binary = BinaryOutput::None; // frames between the sentences
    double latitude = 48.1173;
    double longitude = 11.5167;
    double altitude = 545.4;
    std::uint64_t seed = 0; // 0: a fresh random seed
};

// The GPS part of a module: its start, its fix and the epochs it sends.
//
// A start (power-on, restart sentence, AT restart, runner mode) loses the fix
// at once: the next epoch, which goes out immediately, has quality 0 and no
// C/N0. The fix returns after a TTFF drawn for the kind of start, and the
// epoch that carries it is sent exactly at that moment, so that the interval
// between the first epoch without and the first with a fix is the drawn TTFF.
// Epochs follow each other at the rate, both divided by the time scale.
class GpsEngine {
public:
    using Clock = std::chrono::steady_clock;

    GpsEngine(const EngineConfig& config, TruthLog* truth);

    void Start(StartKind kind, std::string_view source, Clock::time_point now);
    void Stop(Clock::time_point now);

    bool Running() const { return m_running; }
    bool Fixed(Clock::time_point when) const;
    Clock::time_point NextEpoch() const { return m_next; }

    // The sentences of the epoch due at NextEpoch(), then schedules the next.
    std::string TakeEpoch(Clock::time_point now);

    // Tells the engine when the epoch taken last went out (for the truth log).
    void EpochSent(Clock::time_point when);

    // The state word of the "+CGPSSTATUS:" reply.
    std::string_view StatusText(Clock::time_point now) const;

private:
    Clock::duration Real(double moduleSeconds) const;
    Epoch MakeEpoch(Clock::time_point when, bool fixed);
    void LogEpoch(Clock::time_point when) const;

    EngineConfig m_config;
    TruthLog* m_truth;
    std::mt19937_64 m_rng;
    SkyModel m_sky;
    NmeaEpochWriter m_writer;
    BinaryEpochWriter m_binary;
    SentenceCorrupter m_corrupter;

    Clock::time_point m_origin;
    std::chrono::system_clock::time_point m_utcOrigin;
    Clock::duration m_interval;

    bool m_running = false;
    Clock::time_point m_next;
    std::optional<Clock::time_point> m_fixAt; // none: no fix to come

    // The start that the truth log follows.
    int m_startId = 0;
    double m_drawnTtff = 0;
    bool m_lastFixed = false;
    Epoch m_lastEpoch;
    bool m_noFixLogged = false;
    bool m_fixLogged = false;
    bool m_chipFixSent = false;
    Clock::time_point m_noFixSentAt;
};

} // namespace vantrel::sim
