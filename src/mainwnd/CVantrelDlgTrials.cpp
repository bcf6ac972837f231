// The record of every finished TTFF trial, with what the worker noted of the
// trial's first fix; the TTFF cycle keeps it and appends it to ttff.csv.
// Nothing here shows on the window.
#include "mainwnd/CVantrelDlg.h"

#include "nmea/UsedSignal.h"
#include "platform/LocalTime.h"
#include "settings/ModuleModel.h"
#include "settings/SET.h"

#include <cmath>
#include <ctime>

namespace {

std::string LocalTimeNow()
{
    const std::tm local = LocalTime::Of(std::time(nullptr));
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

} // namespace

void CVantrelDlg::NoteFirstFix(const ReceiverState& state)
{
    if (!state.latitudeDeg || !state.longitudeDeg)
        return;
    std::lock_guard lock(m_firstFixMutex);
    if (!m_firstFix.position)
        m_firstFix.position = GeoPosition{*state.latitudeDeg, *state.longitudeDeg, state.altitudeM};
}

void CVantrelDlg::NoteFixSignal(const ReceiverState& state)
{
    // The last GSV message of the first fixed epoch: the receiver's channels
    // now hold that epoch's satellites and which of them the fix used.
    if (state.gsvNumber != state.gsvTotal)
        return;
    {
        std::lock_guard lock(m_firstFixMutex);
        if (!m_firstFix.position || m_firstFix.signalNoted)
            return;
    }
    // Every system's talkers: the used satellites of every system count.
    const UsedSignal signal = state.sky.empty() ? UsedSignal::Of(state.channels) : UsedSignal::Of(state.sky);
    std::vector<SystemCount> systems;
    for (const ConstellationCounts& counts : state.constellations)
        systems.push_back({counts.system, counts.inView, counts.used, counts.meanCn0});
    {
        std::lock_guard lock(m_firstFixMutex);
        m_firstFix.usedSatellites = signal.satellites;
        m_firstFix.averageCn0 = signal.averageCn0;
        m_firstFix.systems = std::move(systems);
        m_firstFix.signalNoted = true;
    }
    m_fixNoted.notify_all();
}

void CVantrelDlg::ForgetFirstFix()
{
    std::lock_guard lock(m_firstFixMutex);
    m_firstFix = FixNote{};
}

CVantrelDlg::FixNote CVantrelDlg::FirstFixNote()
{
    // The worker finishes an epoch within milliseconds of its GGA; a module
    // that sends no GSV leaves the signal unnoted and costs this wait once.
    constexpr auto kEpochEnd = std::chrono::milliseconds(250);
    std::unique_lock lock(m_firstFixMutex);
    m_fixNoted.wait_for(lock, kEpochEnd, [this] { return !m_firstFix.position || m_firstFix.signalNoted; });
    return m_firstFix;
}

const TrialRecord& CVantrelDlg::RecordTrial(bool passed)
{
    TrialRecord record;
    record.trial = m_cycle.TrialNumber();
    record.startType = m_cycle.StartTypeName();
    record.model = ModuleModel::NameOf(m_set->m_nModel);
    record.port = m_set->m_strGpsCom;
    record.passed = passed;
    record.timeOfDay = LocalTimeNow();
    if (passed) {
        // The booked value is a float of 0.1 s steps (or the chip's figure):
        // kept to the millisecond so that 12.3 stays 12.3 in the file.
        record.ttff = std::round(static_cast<double>(m_cycle.LastTtff()) * 1000) / 1000;
        record.chipReport = m_cycle.LastTtffFromChip();
        const FixNote fix = FirstFixNote();
        record.averageCn0 = fix.averageCn0;
        record.usedSatellites = fix.usedSatellites;
        record.firstFix = fix.position;
        record.systems = fix.systems;
    }
    const WireClock::Trial wire = m_wireClock.Finish();
    record.wireTtffMs = passed ? wire.ttffMs : std::nullopt;
    record.noFixMs = wire.noFixMs;
    record.chipTtff = wire.chipTtff;
    if (wire.timed) {
        record.epochs = wire.epochs;
        record.checksumErrors = wire.checksumErrors;
    }
    m_cycle.Keep(record);
    return m_cycle.Records().back();
}
