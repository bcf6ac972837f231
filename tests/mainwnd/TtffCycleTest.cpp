// The TTFF test's counting, tick by tick, without a window: when a trial
// starts counting, what it books, and when it times out.
#include "station/TtffCycle.h"

#include <gtest/gtest.h>

#include <optional>

using vantrel::TtffCycle;

namespace {

using Verdict = TtffCycle::Verdict;

// Ticks with the same fix flag until one gives a verdict or `ticks` have passed.
struct Ticked {
    int ticks = 0;
    TtffCycle::Step last;
};

Ticked TickWhile(TtffCycle& cycle, bool fixed, int ticks, int timeLimit, std::optional<float> chipTtff = {})
{
    Ticked result;
    while (result.ticks < ticks) {
        result.last = cycle.Tick(fixed, chipTtff, timeLimit);
        ++result.ticks;
        if (result.last.verdict != Verdict::None)
            break;
    }
    return result;
}

TEST(TtffCycle, StartTypesGiveTheirNamesAndResetModes)
{
    struct Case {
        int position;
        const char* name;
        int resetMode;
    };
    const Case cases[] = {{0, "Warm Start", 2}, {1, "Cold Start", 4}, {2, "Hot Start", 1}};
    for (const Case& c : cases) {
        TtffCycle cycle;
        EXPECT_EQ(cycle.ChooseStartType(c.position), c.resetMode);
        EXPECT_EQ(cycle.StartTypeName(), c.name);
    }
    TtffCycle cycle;
    cycle.ChooseStartType(1);
    EXPECT_EQ(cycle.ChooseStartType(-1), 0) << "no start type chosen";
    EXPECT_EQ(cycle.StartTypeName(), "Cold Start") << "the last test's name stays";
}

// A limit from Config.ini or the window's edit may be any int: ten times
// it must not wrap round to a limit that every trial has already passed.
TEST(TtffCycle, AHugeLimitDoesNotTimeOutAtOnce)
{
    for (const int limit : {214748365, 2147483647}) {
        SCOPED_TRACE(limit);
        TtffCycle cycle;
        cycle.Begin();
        EXPECT_EQ(TickWhile(cycle, true, 3, limit).last.verdict, Verdict::None) << "waiting for the fix to go";
        EXPECT_EQ(TickWhile(cycle, false, 50, limit).last.verdict, Verdict::None) << "counting";
    }
}

TEST(TtffCycle, CountsFromTheFirstTickWithoutAFixAndBooksOnTheTickAfterTheFix)
{
    TtffCycle cycle;
    cycle.Begin();
    // Phase 1 waits for the fix to go, however long, within the limit.
    EXPECT_EQ(TickWhile(cycle, true, 5, 45).last.verdict, Verdict::None);
    EXPECT_EQ(cycle.Phase(), 1);
    // The first tick without a fix enters phase 2; each later tick counts
    // 0.1 s, and the tick that sees the fix again counts too.
    TickWhile(cycle, false, 1, 45);
    const Ticked counting = TickWhile(cycle, false, 299, 45);
    ASSERT_TRUE(counting.last.testingSeconds);
    EXPECT_DOUBLE_EQ(*counting.last.testingSeconds, 29.0) << "whole seconds as counted";
    EXPECT_EQ(cycle.Tick(true, std::nullopt, 45).verdict, Verdict::None);
    EXPECT_EQ(cycle.Phase(), 0);
    EXPECT_FLOAT_EQ(cycle.LastTtff(), 30.0f);
    EXPECT_FALSE(cycle.LastTtffFromChip());
    EXPECT_EQ(cycle.Tick(true, std::nullopt, 45).verdict, Verdict::Passed);
    const TtffCycle::Pass pass = cycle.Passed();
    EXPECT_EQ(pass.trial, 1);
    EXPECT_DOUBLE_EQ(pass.average, 30.0);
}

TEST(TtffCycle, TimesOutOnTheTickPastTheLimitInEitherPhase)
{
    struct Case {
        const char* what;
        bool fixed; // true: the fix never goes; false: it never comes
        int ticksToTimeout;
    };
    // A 45 s limit: phase 1 allows 450 ticks of a kept fix; phase 2 enters at
    // zero and fails when the count passes 450.
    const Case cases[] = {{"fix kept through the restart", true, 451}, {"no fix after the restart", false, 452}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TtffCycle cycle;
        cycle.Begin();
        const Ticked ticked = TickWhile(cycle, c.fixed, 1000, 45);
        EXPECT_EQ(ticked.ticks, c.ticksToTimeout);
        EXPECT_EQ(ticked.last.verdict, Verdict::TimedOut);
        EXPECT_EQ(cycle.TimedOut(), 1);
        EXPECT_TRUE(cycle.MoreTrials(2));
        EXPECT_FALSE(cycle.MoreTrials(1));
    }
}

TEST(TtffCycle, TheChipsOwnTtffIsBookedWhenItDecidesTheFixAndTheAverageCountsPassesOnly)
{
    TtffCycle cycle;
    cycle.Begin();
    TickWhile(cycle, false, 1 + 5, 10);
    cycle.Tick(true, std::nullopt, 10);
    ASSERT_EQ(cycle.Tick(true, std::nullopt, 10).verdict, Verdict::Passed);
    EXPECT_FLOAT_EQ(cycle.Passed().ttff, 0.6f);

    cycle.AwaitFixLoss();
    EXPECT_EQ(TickWhile(cycle, false, 1000, 10).last.verdict, Verdict::TimedOut);
    EXPECT_EQ(cycle.TimedOut(), 2);

    cycle.AwaitFixLoss();
    TickWhile(cycle, false, 1 + 2, 10);
    cycle.Tick(true, 50.0f, 10);
    EXPECT_TRUE(cycle.LastTtffFromChip());
    ASSERT_EQ(cycle.Tick(true, std::nullopt, 10).verdict, Verdict::Passed);
    const TtffCycle::Pass pass = cycle.Passed();
    EXPECT_EQ(pass.trial, 3);
    EXPECT_FLOAT_EQ(pass.ttff, 50.0f) << "above the limit: the chip's figure stands";
    EXPECT_NEAR(pass.average, 25.3, 1e-5);

    cycle.End();
    EXPECT_EQ(cycle.TrialNumber(), 0);
    EXPECT_FLOAT_EQ(cycle.LastTtff(), 0.0f);
}

} // namespace
