// The verdict of a run against a plan's limits, and the status line that
// tells it.
#include "records/RunJudge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

constexpr auto AtMost = Limit::Compare::AtMost;
constexpr auto AtLeast = Limit::Compare::AtLeast;
constexpr auto Within = Limit::Compare::Within;
constexpr std::nullopt_t kNone = std::nullopt;

const GeoPosition kReference{31.2304, 121.4737, std::nullopt};

TrialRecord Pass(double ttff, double cn0 = 40, int satellites = 8, GeoPosition fix = kReference)
{
    TrialRecord trial;
    trial.startType = "Cold Start";
    trial.passed = true;
    trial.ttff = ttff;
    trial.averageCn0 = cn0;
    trial.usedSatellites = satellites;
    trial.firstFix = fix;
    return trial;
}

TrialRecord Timeout()
{
    TrialRecord trial;
    trial.startType = "Cold Start";
    return trial;
}

std::vector<TrialRecord> Passes(const std::vector<double>& ttffs)
{
    std::vector<TrialRecord> trials;
    for (const double ttff : ttffs)
        trials.push_back(Pass(ttff));
    return trials;
}

PlanLimit Make(const char* measurement, Limit::Compare compare, std::optional<double> low,
               std::optional<double> high, double marginal = 0, const char* startType = "")
{
    return {{measurement, measurement, compare, low, high, marginal, ""}, startType};
}

TestRun Judged(std::vector<TrialRecord> trials, std::vector<PlanLimit> limits, const char* startType = "Cold Start")
{
    TestPlan plan;
    plan.name = "RX10 production";
    plan.version = "3";
    plan.reference = kReference;
    plan.limits = std::move(limits);
    TestRun run;
    run.startType = startType;
    run.trials = std::move(trials);
    RunJudge::Judge(run, plan);
    return run;
}

TEST(RunJudge, OutcomeMarginAndReasonFollowTheLimits)
{
    const PlanLimit p95 = Make("ttff.p95", AtMost, kNone, 45, 5);
    const PlanLimit rate = Make("success.rate", Within, 0.9, 1);
    const struct {
        const char* name;
        std::vector<TrialRecord> trials;
        std::vector<PlanLimit> limits;
        RunOutcome outcome;
        bool marginal;
        std::string reason;
    } cases[] = {
        {"p95 well within", Passes({30, 31, 32, 33, 34}), {p95}, RunOutcome::Pass, false, ""},
        // Type 7 percentile of 30, 48.2, 48.2 is 48.2.
        {"p95 above High", Passes({30, 48.2, 48.2}), {p95}, RunOutcome::Fail, false, "TTFF p95 48.2 s > 45.0 s"},
        {"p95 in the marginal band", Passes({42, 42}), {p95}, RunOutcome::Pass, true, ""},
        {"the band includes its edge", Passes({40, 40}), {p95}, RunOutcome::Pass, true, ""},
        {"just outside the band", Passes({39.9, 39.9}), {p95}, RunOutcome::Pass, false, ""},
        {"High itself passes", Passes({45, 45}), {p95}, RunOutcome::Pass, true, ""},
        {"a figure that rounds to its bound shows more decimals", Passes({45.04}), {p95}, RunOutcome::Fail, false,
         "TTFF p95 45.04 s > 45.00 s"},
        {"failures are named in the plan's order", {Pass(50), Pass(50), Timeout()}, {p95, rate}, RunOutcome::Fail,
         false, "TTFF p95 50.0 s > 45.0 s; Success rate 0.67 < 0.90"},
        {"no passed trial gives no figure", {Timeout(), Timeout()}, {p95, rate}, RunOutcome::Fail, false,
         "TTFF p95: no figure; Success rate 0.00 < 0.90"},
        {"no trial gives no success rate", {}, {rate}, RunOutcome::Fail, false, "Success rate: no figure"},
        {"the slowest trial fails ttff.each", Passes({20, 50, 30}), {Make("ttff.each", AtMost, kNone, 45)},
         RunOutcome::Fail, false, "TTFF 50.0 s > 45.0 s"},
        {"under >= the fastest trial speaks for ttff.each", Passes({20, 50}), {Make("ttff.each", AtLeast, 25, kNone)},
         RunOutcome::Fail, false, "TTFF 20.0 s < 25.0 s"},
        {"the fewest satellites", {Pass(30, 40, 9), Pass(30, 40, 5), Timeout()},
         {Make("satellites.used", AtLeast, 6, kNone)}, RunOutcome::Fail, false, "Satellites used 5 < 6"},
        {"C/N0 mean of the trials with one", {Pass(30, 30), Pass(30, 40), Timeout()},
         {Make("cn0.mean", AtLeast, 35, kNone, 1)}, RunOutcome::Pass, true, ""},
        {"p50 between bounds", Passes({10, 20, 60}), {Make("ttff.p50", Within, 10, 30)}, RunOutcome::Pass, false, ""},
        {"p50 below Low", Passes({1, 2, 60}), {Make("ttff.p50", Within, 10, 30)}, RunOutcome::Fail, false,
         "TTFF p50 2.0 s < 10.0 s"},
        // 0.001 degree north is about 111 m at this latitude.
        {"the worst first fix", {Pass(30), Pass(30, 40, 8, {31.2314, 121.4737, kNone})},
         {Make("error.horizontal", AtMost, kNone, 100)}, RunOutcome::Fail, false, "Horizontal error 110.9 m > 100.0 m"},
        {"no limit: every trial fixed", Passes({30, 60}), {}, RunOutcome::Pass, false, ""},
        {"no limit: timeouts fail", {Pass(30), Timeout(), Pass(31), Timeout()}, {}, RunOutcome::Fail, false,
         "2 of 4 trials timed out"},
        {"no limit: no trial fails", {}, {}, RunOutcome::Fail, false, "no trial finished"},
        {"a limit for another start type is not applied", {Pass(90), Timeout()},
         {Make("ttff.p95", AtMost, kNone, 45, 0, "Hot Start")}, RunOutcome::Fail, false, "1 of 2 trials timed out"},
        {"a limit for the run's start type is", Passes({90}), {Make("ttff.p95", AtMost, kNone, 45, 0, "Cold Start")},
         RunOutcome::Fail, false, "TTFF p95 90.0 s > 45.0 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestRun run = Judged(c.trials, c.limits);
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_EQ(run.marginal, c.marginal);
        EXPECT_EQ(run.reason, c.reason);
        EXPECT_EQ(run.planName, "RX10 production");
        EXPECT_EQ(run.planVersion, "3");
    }
}

// Every limit applied is kept with its figure, passed or not; one for
// another start type is not among them.
TEST(RunJudge, TheRunKeepsEachLimitAppliedWithItsFigure)
{
    const std::vector<PlanLimit> limits = {
        Make("ttff.p95", AtMost, kNone, 45, 5),
        Make("ttff.p50", AtMost, kNone, 20, 0, "Warm Start"),
        Make("success.rate", AtLeast, 0.9, kNone),
    };
    const TestRun run = Judged({Pass(30), Pass(40), Timeout(), Pass(42), Pass(35)}, limits);
    const std::vector<LimitResult> expected = {
        {limits[0].limit, 41.7, true, true}, // type 7: 40 + 0.85 * (42 - 40)
        {limits[2].limit, 0.8, false, false},
    };
    ASSERT_EQ(run.limits.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(run.limits[i].limit, expected[i].limit);
        EXPECT_NEAR(run.limits[i].measured.value_or(-1), *expected[i].measured, 1e-9);
        EXPECT_EQ(run.limits[i].passed, expected[i].passed);
        EXPECT_EQ(run.limits[i].marginal, expected[i].marginal);
    }
    EXPECT_EQ(run.outcome, RunOutcome::Fail);
    EXPECT_FALSE(run.marginal); // a failed run is never marginal
}

TEST(RunJudge, TheStatusLineTellsTheOutcomeAtItsLevel)
{
    using Level = RunStatus::Level;
    const struct {
        const char* serial;
        RunOutcome outcome;
        bool marginal;
        const char* reason;
        Level level;
        const char* text;
    } cases[] = {
        {"SN 23-0412", RunOutcome::Pass, false, "", Level::Pass, "[PASS:] Module SN 23-0412: PASS"},
        {"SN 23-0412", RunOutcome::Pass, true, "", Level::Pass, "[PASS:] Module SN 23-0412: PASS (MARGINAL)"},
        {"SN 23-0412", RunOutcome::Fail, false, "TTFF p95 48.2 s > 45.0 s", Level::Fail,
         "[FAIL:] Module SN 23-0412: FAIL, TTFF p95 48.2 s > 45.0 s"},
        {"SN 23-0412", RunOutcome::Error, false, "the port was lost", Level::Fail,
         "[FAIL:] Module SN 23-0412: ERROR, the port was lost"},
        {"SN 23-0412", RunOutcome::Aborted, false, "Stop", Level::Fail, "[FAIL:] Module SN 23-0412: ABORTED, Stop"},
        {"", RunOutcome::Pass, false, "", Level::Pass, "[PASS:] Module: PASS"},
        {"", RunOutcome::Aborted, false, "", Level::Fail, "[FAIL:] Module: ABORTED"},
        {"SN\r\n\x1b[2J", RunOutcome::Pass, false, "", Level::Pass, "[PASS:] Module SN\\x0D\\x0A\\x1B[2J: PASS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestRun run;
        run.serial = c.serial;
        run.outcome = c.outcome;
        run.marginal = c.marginal;
        run.reason = c.reason;
        const RunStatus status = RunJudge::StatusLine(run);
        EXPECT_EQ(status.level, c.level);
        EXPECT_EQ(status.text, c.text);
    }
}

} // namespace
} // namespace vantrel
