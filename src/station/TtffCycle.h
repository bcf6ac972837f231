#pragma once
// The counters and the phase of a TTFF test, on the UI thread. Each 100 ms
// tick of the window's timer asks the cycle what the tick means; the window
// shows it, restarts the module and books the trial through the cycle.
//
// A trial has three phases: 1, the module was restarted and the fix is to go
// (the time limit bounds this phase too, for a module that keeps its fix);
// 2, the fix is gone and the ticks count; 0, the fix came back and the next
// tick books the pass.
#include "stats/TrialRecord.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class TtffCycle {
public:
    enum class Verdict { None, TimedOut, Passed };
    // What one tick asks of the window.
    struct Step {
        // Phase 2: the seconds the information line shows.
        std::optional<double> testingSeconds;
        Verdict verdict = Verdict::None;
    };
    // A booked pass: its number, its TTFF and the test's average so far.
    struct Pass {
        int trial = 0;
        float ttff = 0;
        double average = 0;
    };

    // Chooses the start type of a new test by its list position (WARM, COLD,
    // HOT) and returns the reset mode of the restart sentence; 0, and the
    // name of the last test kept, when the position is none of them.
    int ChooseStartType(int position);
    int StartTypePosition() const { return m_testStartType; }
    const std::string& StartTypeName() const { return m_startTypeName; }

    // The restart sentence of the test, framed for sending.
    void SetRestartCommand(std::string command) { m_restartCmd = std::move(command); }
    const std::string& RestartCommand() const { return m_restartCmd; }

    // A new test: counters and records cleared, phase 1.
    void Begin();
    // The module was restarted for the next trial.
    void AwaitFixLoss();
    // One tick: whether the module reports a fix, the chip's own TTFF when
    // its report decided the fix, and the time limit in seconds.
    Step Tick(bool fixed, std::optional<float> chipTtff, int timeLimit);

    int TimedOut();
    Pass Passed();
    bool MoreTrials(int testTimes) const { return m_testCount < testTimes; }
    // The test ended or was stopped: the counters start again at zero.
    void End();

    int Phase() const { return m_ttffPhase; }
    int TrialNumber() const { return m_testCount; }
    // How far the counted ticks of the trial just decided (passed or timed
    // out while timing) fell behind the steady clock, in seconds: ticks the
    // owner's thread did not handle. None when the trial never timed.
    std::optional<double> TicksBehind() const { return m_ticksBehind; }
    float LastTtff() const { return m_lastTtff; }
    bool LastTtffFromChip() const { return m_lastTtffFromChip; }

    // The trials of the current or last test, in order; each is also
    // appended to ttff.csv in the working directory, beside log.txt.
    void Keep(const TrialRecord& record);
    const std::vector<TrialRecord>& Records() const { return m_trialRecords; }
    // False once a record of the current or last test could not be
    // appended to ttff.csv.
    bool FileWritten() const { return m_trialFileWritten; }

private:
    void NoteTicksBehind();

    int m_ttffPhase = 1;
    int m_tick = 0;
    // Ticks of phase 1 of the current trial, which the time limit bounds too.
    int m_restartTicks = 0;
    float m_lastTtff = 0.0f;
    bool m_lastTtffFromChip = false;
    float m_ttffSum = 0.0f;
    int m_fixCount = 0;
    int m_testCount = 0;
    int m_testStartType = 0;
    std::string m_startTypeName;
    std::string m_restartCmd;
    std::vector<TrialRecord> m_trialRecords;
    bool m_trialFileWritten = true;
    std::chrono::steady_clock::time_point m_timingSince;
    std::optional<double> m_ticksBehind;
};

} // namespace vantrel
