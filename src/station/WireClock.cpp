#include "station/WireClock.h"

namespace vantrel {

void WireClock::Arm(bool chipReportDecidesFix, Talkers talkers, const vantrel::FixQualities& qualities)
{
    std::lock_guard lock(m_mutex);
    m_armed = true;
    m_restartAt.reset();
    m_early.clear();
    // A fresh receiver: the trial starts from what the stream says after
    // the restart, not from what the window showed before it.
    m_framer.Clear();
    m_receiver = NmeaReceiver();
    m_receiver.SetChipReportDecidesFix(chipReportDecidesFix);
    m_receiver.SetTalkers(talkers);
    m_receiver.SetFixQualities(qualities);
    m_trial = Trial();
    m_fixGone = false;
    m_fixBack = false;
}

void WireClock::RestartedAt(Clock::time_point at)
{
    std::lock_guard lock(m_mutex);
    if (!m_armed)
        return;
    m_restartAt = at;
    for (const Sighting& sighting : m_early)
        Count(sighting);
    m_early.clear();
}

void WireClock::Take(std::uint64_t offset, std::string_view text, const ArrivalOf& arrivalOf)
{
    std::lock_guard lock(m_mutex);
    if (!m_armed)
        return;
    // A gap (the port opened again) leaves nothing to join the text to.
    if (offset != m_nextOffset)
        m_framer.Clear();
    m_nextOffset = offset + text.size();
    // The framer cuts the kept tail and the text put together.
    const std::uint64_t cutStart = offset - m_framer.Tail().size();
    const std::vector<std::string>& pieces = m_framer.Cut(text);
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        const std::string& piece = pieces[index];
        const std::uint64_t start = cutStart + m_framer.PieceStart(index);
        Sighting sighting = Decode(piece);
        const std::size_t dollar = piece.find('$');
        if (dollar == std::string::npos)
            continue;
        const auto arrival = arrivalOf(start + dollar);
        if (!arrival)
            continue;
        sighting.at = *arrival;
        if (m_restartAt)
            Count(sighting);
        else
            m_early.push_back(sighting);
    }
}

WireClock::Sighting WireClock::Decode(std::string_view piece)
{
    const std::uint64_t mismatches = m_receiver.State().counts.checksumMismatches;
    const unsigned updated = m_receiver.Take(piece);
    const ReceiverState& state = m_receiver.State();
    Sighting sighting;
    sighting.epoch = (updated & ReceiverUpdate::Gga) != 0;
    sighting.badChecksum = state.counts.checksumMismatches != mismatches;
    if (updated & ReceiverUpdate::ChipFix) {
        sighting.fixed = true;
        sighting.chipTtff = state.chipTtff;
    } else if (updated & ReceiverUpdate::FixFlag) {
        sighting.fixed = state.fixed;
    }
    return sighting;
}

void WireClock::Count(const Sighting& sighting)
{
    if (sighting.at < *m_restartAt)
        return;
    const double ms = std::chrono::duration<double, std::milli>(sighting.at - *m_restartAt).count();
    // The chip reports its own figure with the fix or soon after it.
    if (sighting.chipTtff && m_fixGone && !m_trial.chipTtff)
        m_trial.chipTtff = sighting.chipTtff;
    if (m_fixBack)
        return;
    if (sighting.epoch)
        ++m_trial.epochs;
    if (sighting.badChecksum)
        ++m_trial.checksumErrors;
    if (sighting.fixed == false && !m_fixGone) {
        m_fixGone = true;
        m_trial.noFixMs = ms;
    } else if (sighting.fixed == true && m_fixGone) {
        // Sentences that left the module before the restart took effect
        // may still report the old fix; only a fix after a loss counts.
        m_fixBack = true;
        m_trial.ttffMs = ms;
    }
}

WireClock::Trial WireClock::Finish()
{
    std::lock_guard lock(m_mutex);
    m_armed = false;
    m_early.clear();
    if (!m_restartAt)
        return Trial();
    Trial trial = m_trial;
    trial.timed = true;
    return trial;
}

} // namespace vantrel
