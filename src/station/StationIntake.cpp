// The NMEA intake: each read of the GPS port logged, shown and cut into
// pieces for the receiver; the fix flags that the tick reads and the first
// fix that a trial record keeps, taken from what the receiver decoded.
//
// Everything here runs on the worker thread of a run (or the thread of a
// replay). The fix flags are atomics; the first fix has its own lock.
#include "station/Station.h"

#include "nmea/NmeaChecksum.h"

#include <cstdio>

namespace vantrel {

void Station::StartNmeaIntake()
{
    m_nmeaFramer.Clear();
}

void Station::TakeNmeaRead(const std::string& read)
{
    m_log.Write(read);
    m_ledger.Capture(read);
    if (!read.empty())
        Publish([&](StationListener& l) { l.OnRaw(read); });
    for (const std::string& piece : m_nmeaFramer.Cut(read))
        DispatchNmeaPiece(piece);
}

void Station::DispatchNmeaPiece(const std::string& piece)
{
    // Some models' fix counts only when their chip reports it (PGLOR,FIX).
    const ModuleModel* model = Model();
    m_receiver.SetChipReportDecidesFix(model && model->chipReportDecidesFix);
    m_receiver.SetTalkers(m_allTalkers ? Talkers::All : Talkers::Gp);
    m_receiver.SetFixQualities(FixQualities::OfBits(m_fixQualityBits));
    const unsigned updated = m_receiver.Take(piece);
    const ReceiverState& state = m_receiver.State();
    TakeFixFlags(state, updated);
    Publish([&](StationListener& l) { l.OnReceiver(state, updated); });
}

void Station::TakeFixFlags(const ReceiverState& state, unsigned updated)
{
    // The chip's own fix report; any other piece ends it. The time is in
    // place before the flags that the tick reads.
    if (updated & ReceiverUpdate::ChipFix) {
        m_chipTtff = state.chipTtff;
        m_fixed = true;
        m_chipFix = true;
    } else {
        m_chipFix = false;
    }
    if (updated & ReceiverUpdate::Gga) {
        m_noPosition = state.noPosition;
        m_fixQuality = state.quality;
        if (state.fixReported)
            NoteFirstFix(state);
        else
            ForgetFirstFix();
        if (updated & ReceiverUpdate::FixFlag)
            m_fixed = state.fixReported;
    }
    if (updated & ReceiverUpdate::Cleared)
        SatellitesCleared();
    if (updated & ReceiverUpdate::Gsv) {
        m_satsInView = state.satsInView;
        NoteFixSignal(state);
    }
}

void Station::ResetSatelliteDisplay()
{
    m_receiver.ClearSatellites();
    SatellitesCleared();
    const ReceiverState& state = m_receiver.State();
    Publish([&](StationListener& l) { l.OnReceiver(state, ReceiverUpdate::Cleared); });
}

void Station::SatellitesCleared()
{
    m_satsInView = 0;
    m_fixed = false;
}

std::string Station::AddNmeaChecksum(const std::string& text)
{
    // Seeded with '$', which a leading '$' cancels: the NMEA checksum of the
    // characters after it.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", NmeaChecksum(text) ^ static_cast<unsigned char>('$'));
    return text + "*" + hex + "\r\n";
}

} // namespace vantrel
