#include "station/TtffCycle.h"

#include "stats/TrialCsv.h"

#include <algorithm>

#include <cstdint>

namespace vantrel {

namespace {

// The limit in ticks, in a type that holds any limit a file or an edit gives.
std::int64_t LimitTicks(int timeLimit)
{
    return static_cast<std::int64_t>(timeLimit) * 10;
}

} // namespace

int TtffCycle::ChooseStartType(int position)
{
    static const struct {
        const char* name;
        int resetMode;
    } kStartTypes[] = {{"Warm Start", 2}, {"Cold Start", 4}, {"Hot Start", 1}};
    m_testStartType = position;
    if (position < 0 || position >= static_cast<int>(std::size(kStartTypes)))
        return 0;
    m_startTypeName = kStartTypes[position].name;
    return kStartTypes[position].resetMode;
}

void TtffCycle::Begin()
{
    AwaitFixLoss();
    m_tick = 0;
    m_fixCount = 0;
    m_testCount = 0;
    m_lastTtff = 0;
    m_ttffSum = 0;
    m_trialRecords.clear();
    m_trialFileWritten = true;
}

void TtffCycle::AwaitFixLoss()
{
    m_ttffPhase = 1;
    m_restartTicks = 0;
    m_ticksBehind.reset();
}

void TtffCycle::NoteTicksBehind()
{
    // The ticks counted so far, the one that decides among them, against
    // the steady clock since the first of them.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_timingSince;
    m_ticksBehind = std::max(0.0, elapsed.count() - m_tick / 10.0);
}

TtffCycle::Step TtffCycle::Tick(bool fixed, std::optional<float> chipTtff, int timeLimit)
{
    Step step;
    switch (m_ttffPhase) {
    case 1:
        m_tick = 0;
        // A module that keeps its fix through the restart fails the trial
        // after the time limit, as one that never fixes again.
        if (!fixed) {
            m_ttffPhase = 2;
            m_timingSince = std::chrono::steady_clock::now();
        }
        else if (++m_restartTicks > LimitTicks(timeLimit))
            step.verdict = Verdict::TimedOut;
        break;
    case 2:
        // The information line shows whole seconds, as counted.
        step.testingSeconds = static_cast<double>(m_tick / 10);
        if (fixed) {
            m_lastTtffFromChip = chipTtff.has_value();
            m_lastTtff = chipTtff ? *chipTtff : static_cast<float>(m_tick / 10.0);
            m_ttffPhase = 0;
            NoteTicksBehind();
        } else if (m_tick > LimitTicks(timeLimit)) {
            step.verdict = Verdict::TimedOut;
            NoteTicksBehind();
        }
        break;
    case 0:
        step.verdict = Verdict::Passed;
        break;
    default:
        break;
    }
    ++m_tick;
    return step;
}

int TtffCycle::TimedOut()
{
    ++m_testCount;
    m_tick = 0;
    return m_testCount;
}

TtffCycle::Pass TtffCycle::Passed()
{
    ++m_testCount;
    ++m_fixCount;
    m_ttffSum += m_lastTtff;
    return {m_testCount, m_lastTtff, static_cast<double>(m_ttffSum) / m_fixCount};
}

void TtffCycle::End()
{
    m_tick = 0;
    m_lastTtff = 0;
    m_ttffSum = 0;
    m_testCount = 0;
    m_fixCount = 0;
}

void TtffCycle::Keep(const TrialRecord& record)
{
    m_trialRecords.push_back(record);
    if (!TrialCsv::Append("ttff.csv", record))
        m_trialFileWritten = false;
}

} // namespace vantrel
