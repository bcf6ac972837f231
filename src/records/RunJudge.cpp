/*
 * Turns a run's trials into an outcome, a marginal flag and a reason, and words the result as a
 * status line. Judge collects the plan's applicable limits in the run through Apply, which reduces
 * a measurement's values to the one that meets the limit least; the verdict is then read from
 * those results. With no applicable limit, JudgeTrials decides from the trials' own passed flags.
 * StatusLine only reads the run, so the outcome must be set before it is called.
 */
#include "records/RunJudge.h"

#include "records/PlanMeasurement.h"
#include "records/EscapedText.h"
#include "stats/NumberText.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace vantrel {

namespace {

// How far inside the limit's bounds a value lies; below 0 beyond one.
double Margin(const Limit& limit, double value)
{
    // Infinity stands for a bound that is not set, so a limit with one bound is judged by that
    // one. With bounds 10 and 20, the value 12 has margin 2, 20 has 0 and 23 has -3.
    double margin = std::numeric_limits<double>::infinity();
    if (limit.low)
        margin = std::min(margin, value - *limit.low);
    if (limit.high)
        margin = std::min(margin, *limit.high - value);
    return margin;
}

// Every value must meet the limit, so the one that meets it least speaks
// for all of them.
std::optional<double> Worst(const Limit& limit, const std::vector<double>& values)
{
    if (values.empty())
        return std::nullopt;
    // The smallest margin wins, not the smallest value: between 10 and 20, the values 12 and 19
    // have margins 2 and 1, so 19 is returned.
    return *std::ranges::min_element(values, {}, [&](double value) { return Margin(limit, value); });
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : separator) + part;
    return joined;
}

} // namespace

void RunJudge::Judge(TestRun& run, const TestPlan& plan)
{
    run.planName = plan.name;
    run.planVersion = plan.version;
    // Judging a run again replaces its earlier results instead of adding to them.
    run.limits.clear();
    for (const PlanLimit& planLimit : plan.limits)
        if (planLimit.startType.empty() || planLimit.startType == run.startType)
            run.limits.push_back(Apply(planLimit.limit, run, plan));
    if (run.limits.empty()) {
        JudgeTrials(run);
        return;
    }
    std::vector<std::string> failures;
    for (const LimitResult& result : run.limits)
        if (!result.passed)
            failures.push_back(FailureText(result));
    run.outcome = failures.empty() ? RunOutcome::Pass : RunOutcome::Fail;
    run.marginal = failures.empty() && std::ranges::any_of(run.limits, &LimitResult::marginal);
    run.reason = Join(failures, "; ");
}

void RunJudge::JudgeTrials(TestRun& run)
{
    const auto timeouts = std::ranges::count(run.trials, false, &TrialRecord::passed);
    run.marginal = false;
    run.outcome = run.trials.empty() || timeouts > 0 ? RunOutcome::Fail : RunOutcome::Pass;
    if (run.trials.empty())
        run.reason = "no trial finished";
    else if (timeouts > 0)
        run.reason = std::to_string(timeouts) + " of " + std::to_string(run.trials.size()) + " trials timed out";
    else
        run.reason.clear();
}

LimitResult RunJudge::Apply(const Limit& limit, const TestRun& run, const TestPlan& plan)
{
    LimitResult result{limit, std::nullopt, false, false};
    // A plan read from a file knows every measurement it names; one made
    // otherwise with an unknown name gets no figure, and so fails.
    const PlanMeasurement* measurement = PlanMeasurement::Find(limit.measurement);
    if (measurement)
        result.measured = Worst(limit, measurement->values(run.trials, plan.reference));
    // passed is still false here, so Judge counts a limit without a figure among the failures.
    if (!result.measured)
        return result;
    const double margin = Margin(limit, *result.measured);
    // A figure exactly on the bound passes. With a high bound of 45 and a band of 2, 44 has margin
    // 1 and is marginal, 42 is not; a band of 0 marks nothing, not even a figure on the bound.
    result.passed = margin >= 0;
    result.marginal = result.passed && limit.marginal > 0 && margin <= limit.marginal;
    return result;
}

std::string RunJudge::FailureText(const LimitResult& result)
{
    const PlanMeasurement* measurement = PlanMeasurement::Find(result.limit.measurement);
    const std::string label = measurement ? measurement->label : result.limit.measurement;
    if (!result.measured)
        return label + ": no figure";
    const double figure = *result.measured;
    const bool above = result.limit.high && figure > *result.limit.high;
    // A figure that failed in Apply without being above the high bound is below the low one, so
    // the low bound is set then.
    const double bound = above ? *result.limit.high : result.limit.low.value_or(0);
    // "45.0 s > 45.0 s" would hide why it failed: show enough decimals.
    int decimals = measurement ? measurement->decimals : 1;
    // For 45.04 against 45, one decimal gives 45.0 twice; two give 45.04 and 45.00, which ends the
    // loop. It stops at six decimals in any case.
    while (decimals < 6 && NumberText::Fixed(figure, decimals) == NumberText::Fixed(bound, decimals))
        ++decimals;
    const std::string suffix = measurement ? measurement->suffix : "";
    return label + " " + NumberText::Fixed(figure, decimals) + suffix + (above ? " > " : " < ")
        + NumberText::Fixed(bound, decimals) + suffix;
}

RunStatus RunJudge::StatusLine(const TestRun& run)
{
    const RunOutcome outcome = run.outcome.value_or(RunOutcome::Error);
    const bool passed = outcome == RunOutcome::Pass;
    std::string text = passed ? "[PASS:] Module" : "[FAIL:] Module";
    if (!run.serial.empty())
        text += " " + EscapedText(run.serial);
    text += std::string(": ") + OutcomeText(outcome);
    if (passed && run.marginal)
        text += " (MARGINAL)";
    if (!passed && !run.reason.empty())
        text += ", " + run.reason;
    return {passed ? RunStatus::Level::Pass : RunStatus::Level::Fail, text};
}

} // namespace vantrel
