#include "stats/BinomialBound.h"
#include "stats/TtffVerdict.h"

#include <gtest/gtest.h>

#include <stdexcept>

using vantrel::BinomialBound;
using vantrel::TtffVerdict;

namespace {

TEST(BinomialBound, ClopperPearsonLowerBoundMatchesKnownValues)
{
    // One-sided bounds at C are the lower ends of the two-sided exact
    // intervals at 2C - 1 (5 of 10 at 90 %: 0.2224; 19 of 20: 0.7839); the
    // rest solve P(X >= k) = 1 - C to six places.
    const struct {
        int k, n;
        double confidence, expected;
    } rows[] = {
        {5, 10, 0.95, 0.222441}, {19, 20, 0.95, 0.783894}, {20, 20, 0.95, 0.860892}, {1, 1, 0.95, 0.05},
        {18, 20, 0.90, 0.755235}, {95, 100, 0.95, 0.897747}, {49, 50, 0.99, 0.874476}, {0, 10, 0.95, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.k) + " of " + std::to_string(row.n) + " at " + std::to_string(row.confidence));
        EXPECT_NEAR(BinomialBound::ClopperPearsonLower(row.k, row.n, row.confidence), row.expected, 2e-6);
    }
}

TEST(BinomialBound, RefusesImpossibleCounts)
{
    EXPECT_THROW(BinomialBound::ClopperPearsonLower(3, 2, 0.95), std::invalid_argument);
    EXPECT_THROW(BinomialBound::ClopperPearsonLower(0, 0, 0.95), std::invalid_argument);
    EXPECT_THROW(BinomialBound::ClopperPearsonLower(1, 2, 1.0), std::invalid_argument);
}

TEST(BinomialBound, TrialsNeededWithoutAMiss)
{
    EXPECT_EQ(BinomialBound::TrialsNeeded(0.95, 0.95), 59); // 0.05^(1/59) = 0.9505
    EXPECT_EQ(BinomialBound::TrialsNeeded(0.90, 0.95), 29);
    EXPECT_EQ(BinomialBound::TrialsNeeded(1.0, 0.95), 0);
}

TEST(TtffVerdict, PassesOnlyWhenTheLowerBoundReachesTheRate)
{
    const struct {
        const char* name;
        int trials, slow, timeouts;
        double rate;
        bool passed;
        int within;
        const char* text;
    } rows[] = {
        {"20 of 20 are too few for 95 %", 20, 0, 0, 0.95, false, 20, "59 trials are needed"},
        {"59 of 59 reach 95 %", 59, 0, 0, 0.95, true, 59, "PASS: 59 of 59"},
        {"20 of 20 reach 80 %", 20, 0, 0, 0.80, true, 20, "86.1% do"},
        {"a fix over the limit is a miss", 20, 1, 0, 0.75, true, 19, "78.4% do"},
        {"a timeout is a miss", 20, 0, 2, 0.75, false, 18, "FAIL: 18 of 20"},
        {"no trials fail", 0, 0, 0, 0.5, false, 0, "FAIL: 0 of 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TtffVerdict v = TtffVerdict::Evaluate(row.trials, row.trials - row.slow - row.timeouts, {45, row.rate, 0.95});
        EXPECT_EQ(v.passed, row.passed);
        EXPECT_EQ(v.within, row.within);
        EXPECT_NE(v.Line().find(row.text), std::string::npos) << v.Line();
        EXPECT_NE(v.Line().find("Clopper-Pearson"), std::string::npos);
    }
}

} // namespace
