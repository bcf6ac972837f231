#pragma once
// The verdict of a run: its trials measured against the limits of the test
// plan, and the status line that tells it. The judge decides Pass or Fail
// only; a run that ended in an error or was stopped is the station's to
// call Error or Aborted, and StatusLine tells those too.
#include "records/TestPlan.h"
#include "records/TestRun.h"

#include <string>

namespace vantrel {

// A line for the status pane: the station publishes it as a StatusLine of
// the same level.
struct RunStatus {
    enum class Level { Pass, Fail };
    Level level = Level::Fail;
    std::string text;
};

class RunJudge {
public:
    // Sets the run's plan name and version, its limits (each of the plan's
    // limits that applies to the run's start type, in the plan's order, with
    // its figure), outcome, marginal and reason, from its trials.
    //
    // The run fails when a limit fails; a limit without a figure (no passed
    // trial for a percentile) fails too. The reason names the failed limits
    // in order, "TTFF p95 48.2 s > 45.0 s; Success rate 0.80 < 0.95"; a
    // figure shows the measurement's decimals, more when fewer would show it
    // equal to the bound it broke. A passing run is marginal when a figure
    // lies within its limit's marginal band; its reason is empty.
    //
    // Where no limit applies (no plan, or none for the start type) the run
    // passes when it had trials and every one fixed; otherwise it fails,
    // "2 of 10 trials timed out" or "no trial finished".
    static void Judge(TestRun& run, const TestPlan& plan);

    // "[PASS:] Module SN23-0412: PASS", "... PASS (MARGINAL)",
    // "[FAIL:] Module SN23-0412: FAIL, <reason>", likewise ERROR and ABORTED,
    // at level Pass for a pass and Fail otherwise. The serial is escaped
    // (EscapedText); a run without one reads "Module: PASS". A run
    // without an outcome, which never ended, reads as an ERROR.
    static RunStatus StatusLine(const TestRun& run);

private:
    static void JudgeTrials(TestRun& run);
    static LimitResult Apply(const Limit& limit, const TestRun& run, const TestPlan& plan);
    static std::string FailureText(const LimitResult& result);
};

} // namespace vantrel
