#include "sim/GpsEngine.h"

#include <cstdio>
#include <ctime>

namespace vantrel::sim {

GpsEngine::GpsEngine(const EngineConfig& config, TruthLog* truth)
    : m_config(config),
      m_truth(truth),
      m_rng(config.seed != 0 ? config.seed : std::random_device{}()),
      m_sky(config.talkers == TalkerSet::Gn),
      m_writer(config.talkers, config.fixQuality),
      m_binary(config.binary, config.fixQuality),
      m_corrupter(config.garbage),
      m_origin(Clock::now()),
      m_utcOrigin(std::chrono::system_clock::now()),
      m_interval(Real(1.0 / config.rateHz)),
      m_next(m_origin)
{
}

GpsEngine::Clock::duration GpsEngine::Real(double moduleSeconds) const
{
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(moduleSeconds / m_config.timeScale));
}

void GpsEngine::Start(StartKind kind, std::string_view source, Clock::time_point now)
{
    m_drawnTtff = m_config.ttff.Draw(kind, m_rng);
    m_fixAt.reset();
    if (!m_config.neverFix)
        m_fixAt = now + Real(m_drawnTtff);
    m_running = true;
    m_next = now;
    ++m_startId;
    m_noFixLogged = m_fixLogged = m_chipFixSent = false;
    if (m_truth)
        m_truth->Write(now, "restart",
                       {{"id", m_startId},
                        {"kind", StartKindName(kind)},
                        {"source", source},
                        {"ttff", m_drawnTtff},
                        {"ttff_real", m_drawnTtff / m_config.timeScale}});
}

void GpsEngine::Stop(Clock::time_point now)
{
    m_running = false;
    m_fixAt.reset();
    if (m_truth)
        m_truth->Write(now, "power", {{"state", "off"}});
}

bool GpsEngine::Fixed(Clock::time_point when) const
{
    return m_running && m_fixAt && when >= *m_fixAt;
}

std::string_view GpsEngine::StatusText(Clock::time_point now) const
{
    if (!m_running)
        return "Location Unknown";
    return Fixed(now) ? "Location 3D Fix" : "Location Not Fix";
}

Epoch GpsEngine::MakeEpoch(Clock::time_point when, bool fixed)
{
    Epoch epoch;
    const std::chrono::duration<double> sinceOrigin = when - m_origin;
    epoch.utc = m_utcOrigin + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                  sinceOrigin * m_config.timeScale);
    epoch.fixed = fixed;
    const double utcSeconds = std::chrono::duration<double>(epoch.utc.time_since_epoch()).count();
    epoch.sats = m_sky.At(utcSeconds, m_rng);
    std::normal_distribution<double> jitter(0.0, 2e-5); // about two metres
    epoch.latitude = m_config.latitude + jitter(m_rng);
    epoch.longitude = m_config.longitude + jitter(m_rng);
    epoch.altitude = m_config.altitude + 100000 * jitter(m_rng);
    for (SatView& sat : epoch.sats) {
        sat.used = fixed && sat.elevation >= 10;
        if (!fixed)
            sat.cn0.reset();
    }
    return epoch;
}

std::string GpsEngine::TakeEpoch(Clock::time_point now)
{
    const Clock::time_point due = m_next;
    const bool fixed = Fixed(due);
    std::string bytes;
    m_lastEpoch = MakeEpoch(due, fixed);
    std::vector<std::string> sentences = m_writer.Write(m_lastEpoch);
    const std::vector<std::string> frames = m_binary.Write(m_lastEpoch);
    // An epoch has more sentences than frames: each frame follows a sentence.
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        bytes += m_corrupter.Apply(std::move(sentences[i]), m_rng);
        if (i < frames.size())
            bytes += frames[i];
    }
    if (fixed && m_config.chipFixReport && !m_chipFixSent) {
        bytes += m_corrupter.Apply(NmeaEpochWriter::ChipFix(m_drawnTtff), m_rng);
        m_chipFixSent = true;
    }
    m_lastFixed = fixed;

    m_next = due + m_interval;
    if (m_fixAt && *m_fixAt > due && *m_fixAt < m_next)
        m_next = *m_fixAt; // the first fixed epoch goes out when the fix comes
    if (m_next < now - m_interval)
        m_next = now; // after a stall, go on from now instead of sending a burst
    return bytes;
}

void GpsEngine::LogEpoch(Clock::time_point when) const
{
    using namespace std::chrono;
    const auto centis = duration_cast<milliseconds>(m_lastEpoch.utc.time_since_epoch()).count() / 10;
    const std::time_t seconds = static_cast<std::time_t>(centis / 100);
    std::tm tm{};
    ::gmtime_r(&seconds, &tm);
    char utc[16];
    std::snprintf(utc, sizeof utc, "%02d:%02d:%02d.%02d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(centis % 100));
    int used = 0;
    int cn0Sum = 0;
    for (const SatView& sat : m_lastEpoch.sats) {
        if (sat.used && sat.cn0) {
            ++used;
            cn0Sum += *sat.cn0;
        }
    }
    constexpr double kKmhPerKnot = 1.852;
    m_truth->Write(when, "epoch",
                   {{"utc", utc},
                    {"fixed", m_lastEpoch.fixed},
                    {"lat_deg", m_lastEpoch.latitude},
                    {"lon_deg", m_lastEpoch.longitude},
                    {"alt_m", m_lastEpoch.altitude},
                    {"speed_kmh", m_lastEpoch.speedKnots * kKmhPerKnot},
                    {"in_view", m_lastEpoch.sats.size()},
                    {"used", used},
                    {"avg_cn0_dbhz", used > 0 ? nlohmann::json(static_cast<double>(cn0Sum) / used) : nullptr}});
}

void GpsEngine::EpochSent(Clock::time_point when)
{
    if (!m_truth)
        return;
    LogEpoch(when);
    if (m_startId == 0)
        return;
    if (!m_lastFixed && !m_noFixLogged) {
        m_noFixLogged = true;
        m_noFixSentAt = when;
        m_truth->Write(when, "nofix", {{"id", m_startId}});
    } else if (m_lastFixed && !m_fixLogged) {
        m_fixLogged = true;
        // A TTFF of zero fixes in the very first epoch: no epoch went out without a fix.
        const std::chrono::duration<double> interval = m_noFixLogged ? when - m_noFixSentAt : Clock::duration{};
        m_truth->Write(when, "fix", {{"id", m_startId}, {"interval", interval.count()}});
    }
}

} // namespace vantrel::sim
