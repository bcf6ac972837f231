#include "stats/TtffReport.h"
#include "stats/TtffStatistics.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using vantrel::TrialRecord;
using vantrel::TtffReport;
using vantrel::TtffStatistics;
using vantrel::TtffSummary;

namespace {

// Records of one start type: a TTFF for a pass, nothing for a timeout.
std::vector<TrialRecord> Trials(const std::vector<std::optional<double>>& ttffs, const std::string& type = "Cold Start")
{
    std::vector<TrialRecord> records;
    for (const auto& ttff : ttffs) {
        TrialRecord r;
        r.trial = static_cast<int>(records.size()) + 1;
        r.startType = type;
        r.passed = ttff.has_value();
        r.ttff = ttff;
        records.push_back(r);
    }
    return records;
}

std::vector<double> Passes(const std::vector<std::optional<double>>& ttffs)
{
    std::vector<double> passes;
    for (const auto& ttff : ttffs) {
        if (ttff)
            passes.push_back(*ttff);
    }
    return passes;
}

void ExpectNear(const std::optional<double>& actual, const std::optional<double>& expected, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
        EXPECT_NEAR(*actual, *expected, 1e-9);
    }
}

TEST(TtffStatistics, SummaryOfKnownSamples)
{
    const auto none = std::nullopt;
    struct Row {
        const char* name;
        std::vector<std::optional<double>> ttffs;
        int passes, timeouts;
        double rate;
        std::optional<double> min, median, mean, p95, max, sd;
    };
    const Row rows[] = {
        // p95 at rank 0.95 * 2 = 1.9: 35 + 0.9 * (40 - 35).
        {"odd count", {30.0, 40.0, 35.0}, 3, 0, 1.0, 30.0, 35.0, 35.0, 39.5, 40.0, 5.0},
        // Median between the middle two; p95 at rank 2.85: 30 + 0.85 * 10;
        // sample sd sqrt((225 + 25 + 25 + 225) / 3).
        {"even count", {40.0, 10.0, 30.0, 20.0}, 4, 0, 1.0, 10.0, 25.0, 25.0, 38.5, 40.0, 12.909944487358056},
        {"all timeouts", {none, none, none}, 0, 3, 0.0, none, none, none, none, none, none},
        {"single trial", {12.3}, 1, 0, 1.0, 12.3, 12.3, 12.3, 12.3, 12.3, 0.0},
        // The window's own example: the timeout counts as a trial, not in the figures.
        {"timeout between passes", {30.0, none, 40.0}, 2, 1, 2.0 / 3, 30.0, 35.0, 35.0, 39.5, 40.0,
         7.0710678118654755},
        {"no trials", {}, 0, 0, 0.0, none, none, none, none, none, none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TtffSummary s =
            TtffStatistics::Summarise(Passes(row.ttffs), static_cast<int>(row.ttffs.size()), "Cold Start");
        EXPECT_EQ(s.trials, static_cast<int>(row.ttffs.size()));
        EXPECT_EQ(s.passes, row.passes);
        EXPECT_EQ(s.timeouts, row.timeouts);
        EXPECT_NEAR(s.successRate, row.rate, 1e-12);
        ExpectNear(s.min, row.min, "min");
        ExpectNear(s.median, row.median, "median");
        ExpectNear(s.mean, row.mean, "mean");
        ExpectNear(s.p95, row.p95, "p95");
        ExpectNear(s.max, row.max, "max");
        ExpectNear(s.stddev, row.sd, "sd");
    }
}

TEST(TtffStatistics, PercentileInterpolatesBetweenRanks)
{
    const struct {
        double p;
        double expected;
    } rows[] = {{0.0, 1.0}, {0.25, 1.75}, {0.5, 2.5}, {0.9, 3.7}, {1.0, 4.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.p);
        EXPECT_NEAR(*TtffStatistics::Percentile({1, 2, 3, 4}, row.p), row.expected, 1e-12);
    }
}

TEST(TtffStatistics, GroupsByStartTypeAndStationInOrderOfFirstAppearance)
{
    std::vector<TrialRecord> records = Trials({30.0, 32.0}, "Cold Start");
    const auto warm = Trials({20.0, std::nullopt}, "Warm Start");
    records.insert(records.begin() + 1, warm.begin(), warm.end());
    records[0].port = "/dev/ttyUSB1";
    records[2].port = "/dev/ttyUSB1";

    const TtffReport report(records, {});
    const auto groups = report.PerStartType();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].summary.label, "Cold Start");
    EXPECT_EQ(groups[0].summary.passes, 2);
    EXPECT_NEAR(*groups[0].summary.mean, 31.0, 1e-12);
    EXPECT_EQ(groups[1].summary.label, "Warm Start");
    EXPECT_EQ(groups[1].summary.trials, 2);
    EXPECT_EQ(groups[1].summary.timeouts, 1);

    // Cold 30 s and a warm timeout ran on one station, warm 20 s and cold 32 s on the other.
    const auto stations = report.PerStation();
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].summary.label, " /dev/ttyUSB1");
    EXPECT_NEAR(*stations[0].summary.mean, 30.0, 1e-12);
    EXPECT_EQ(stations[0].summary.timeouts, 1);
    EXPECT_EQ(stations[1].summary.trials, 2);
    EXPECT_NEAR(*stations[1].summary.mean, 26.0, 1e-12);
    EXPECT_EQ(report.Overall().summary.trials, 4);
}

} // namespace
