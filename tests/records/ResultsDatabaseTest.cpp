// results.db written and read back on a real SQLite file: every field of a
// run and every figure of its trials, unfinished runs, filters, run ids and
// their prefixes, yield, and hostile text stored as given.
#include "SampleRuns.h"

#include "platform/TemporaryDirectory.h"
#include "records/ResultsDatabase.h"
#include "stats/TtffStatistics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace vantrel {
namespace {

using namespace records_test;
using testing::HasSubstr;
using vantrel::ResultsDatabase;
using vantrel::RunFilter;
using vantrel::StoredRun;
using vantrel::YieldBy;
using vantrel::YieldGroup;

// A filter of these fields; designated initializers would leave the
// others out with a warning.
RunFilter Filter(std::optional<std::string> serial, std::optional<std::string> station = {},
                 std::optional<std::string> since = {}, std::optional<std::string> outcome = {})
{
    return {std::move(serial), std::move(station), std::move(since), std::move(outcome)};
}

RunFilter OutcomeFilter(const std::string& outcome)
{
    return Filter({}, {}, {}, outcome);
}

std::string IdOf(int n)
{
    char id[40];
    std::snprintf(id, sizeof id, "%08x-0000-4000-8000-000000000000", static_cast<unsigned>(n));
    return id;
}

class ResultsDatabaseTest : public testing::Test {
protected:
    void SetUp() override { Reopen(); }

    // A new connection on the same file: what it reads was on the disk.
    void Reopen()
    {
        m_db.reset();
        auto opened = ResultsDatabase::Open(m_path);
        ASSERT_TRUE(opened) << opened.error;
        m_db = std::move(*opened.value);
    }

    ResultsDatabase& Db() { return *m_db; }

    std::vector<std::string> SerialsOf(const RunFilter& filter)
    {
        const auto runs = Db().Runs(filter);
        EXPECT_TRUE(runs) << runs.error;
        std::vector<std::string> serials;
        for (const StoredRun& stored : runs.value.value_or(std::vector<StoredRun>{}))
            serials.push_back(stored.run.serial);
        return serials;
    }

    const TemporaryDirectory m_dir{"vantrel-results"};
    const std::string m_path = (m_dir / "results.db").string();
    std::unique_ptr<ResultsDatabase> m_db;
};

// Firmware and module id told only once the run was under way come with
// EndRun; every other field from BeginRun, every figure from AddTrial.
TEST_F(ResultsDatabaseTest, AFullRunReadsBackWithEveryFieldAndFigure)
{
    const TestRun full = FullRun();
    TestRun begun = full;
    begun.trials.clear();
    begun.limits.clear();
    begun.outcome.reset();
    begun.firmware.clear();
    begun.moduleId.clear();
    ASSERT_EQ(Db().BeginRun(begun), std::nullopt);
    for (const TrialRecord& trial : full.trials)
        ASSERT_EQ(Db().AddTrial(full.runId, trial), std::nullopt);
    ASSERT_EQ(Db().EndRun(full), std::nullopt);
    // A second EndRun replaces the limits rather than adding to them.
    ASSERT_EQ(Db().EndRun(full), std::nullopt);
    Reopen();

    const auto read = Db().Run(full.runId);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->run, full);
    EXPECT_EQ(read.value->trialCount, 2);

    // A list counts the trials and leaves them and the limits out.
    const auto listed = Db().Runs({});
    ASSERT_TRUE(listed) << listed.error;
    ASSERT_EQ(listed.value->size(), 1u);
    TestRun withoutDetails = full;
    withoutDetails.trials.clear();
    withoutDetails.limits.clear();
    EXPECT_EQ(listed.value->front().run, withoutDetails);
    EXPECT_EQ(listed.value->front().trialCount, 2);
}

// The station was killed after the first trial: the run is there,
// unfinished, with the trial it had.
TEST_F(ResultsDatabaseTest, ARunNeverEndedReadsBackUnfinished)
{
    TestRun run = FullRun();
    run.outcome.reset();
    run.endedAt.clear();
    run.trials.resize(1);
    ASSERT_EQ(Db().BeginRun(run), std::nullopt);
    ASSERT_EQ(Db().AddTrial(run.runId, run.trials[0]), std::nullopt);
    Reopen();

    const auto read = Db().Run(run.runId);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->run.outcome, std::nullopt);
    EXPECT_EQ(read.value->run.endedAt, "");
    EXPECT_EQ(read.value->run.trials, run.trials);
    EXPECT_EQ(SerialsOf(OutcomeFilter("UNFINISHED")), std::vector<std::string>{run.serial});
    EXPECT_TRUE(SerialsOf(OutcomeFilter("PASS")).empty());
}

TEST_F(ResultsDatabaseTest, WritesToARunNotBegunAreRefused)
{
    TestRun run = FullRun();
    EXPECT_THAT(Db().AddTrial(run.runId, run.trials[0]).value_or(""), HasSubstr("No run " + run.runId));
    EXPECT_THAT(Db().EndRun(run).value_or(""), HasSubstr("No run " + run.runId));
    EXPECT_TRUE(SerialsOf({}).empty());
}

// A batch keeps all its writes or none.
TEST_F(ResultsDatabaseTest, ABatchThatFailsKeepsNothing)
{
    const TestRun run = FullRun();
    const auto failed = Db().Batch([&]() -> vantrel::WriteError {
        if (auto error = Db().BeginRun(run))
            return error;
        return Db().AddTrial(IdOf(99), run.trials[0]);
    });
    EXPECT_THAT(failed.value_or(""), HasSubstr("No run " + IdOf(99)));
    EXPECT_TRUE(SerialsOf({}).empty());

    ASSERT_EQ(Db().Batch([&] { return Db().BeginRun(run); }), std::nullopt);
    EXPECT_EQ(SerialsOf({}), std::vector<std::string>{run.serial});
}

TEST_F(ResultsDatabaseTest, FiltersChooseRunsListedNewestFirst)
{
    // C and D started at the same second: the later written comes first.
    Store(Db(), SmallRun(IdOf(1), "A", "st1", "2024-05-01T10:00:00", RunOutcome::Pass));
    Store(Db(), SmallRun(IdOf(2), "B", "st2", "2024-05-02T09:00:00", RunOutcome::Fail));
    Store(Db(), SmallRun(IdOf(3), "C", "st2", "2024-05-03T08:00:00", std::nullopt));
    Store(Db(), SmallRun(IdOf(4), "D", "st1", "2024-05-03T08:00:00", RunOutcome::Aborted));
    Store(Db(), SmallRun(IdOf(5), "A", "st2", "2024-04-30T23:59:59", RunOutcome::Error));

    struct Case {
        const char* name;
        RunFilter filter;
        std::vector<std::string> serials;
    };
    const std::vector<Case> cases = {
        // Filter(serial, station, since, outcome)
        {"all", {}, {"D", "C", "B", "A", "A"}},
        {"serial", Filter("A"), {"A", "A"}},
        {"station", Filter({}, "st1"), {"D", "A"}},
        {"station is matched whole", Filter({}, "st"), {}},
        {"since a day", Filter({}, {}, "2024-05-02"), {"D", "C", "B"}},
        {"outcome", OutcomeFilter("FAIL"), {"B"}},
        {"unfinished", OutcomeFilter("UNFINISHED"), {"C"}},
        {"all at once", Filter("A", "st1", "2024-05-01", "PASS"), {"A"}},
        {"none match", Filter("A", {}, {}, "ABORTED"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SerialsOf(c.filter), c.serials);
    }
}

TEST_F(ResultsDatabaseTest, ARunIsFoundByItsIdOrAUniquePrefix)
{
    const std::string one = "12345678-aaaa-4000-8000-000000000001";
    const std::string two = "12345678-bbbb-4000-8000-000000000002";
    Store(Db(), SmallRun(one, "A", "st", "2024-05-01T10:00:00", RunOutcome::Pass));
    Store(Db(), SmallRun(two, "B", "st", "2024-05-01T11:00:00", RunOutcome::Pass));

    struct Case {
        std::string given;
        std::string serial; // the run found; empty: an error
        std::string error;
    };
    const std::vector<Case> cases = {
        {one, "A", ""},
        {"12345678-b", "B", ""},
        {"12345678-AAAA", "A", ""},
        {"12345678-aaaa4", "", "No run 12345678-aaaa4 in "},
        {"12345678", "", "12345678 names more than one run in "},
        {"1234567", "", "1234567 is no run id: give the id, or at least its first 8 hex digits."},
        {"12345678-aaaa' OR '1'='1", "", "is no run id"},
        {"ffffffff", "", "No run ffffffff in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const auto found = Db().Run(c.given);
        EXPECT_EQ(found ? found.value->run.serial : "", c.serial);
        EXPECT_THAT(found.error, HasSubstr(c.error));
    }
}

// Text that is SQL, or holds control bytes and a NUL, is data: stored and
// found as given, and the tables are still there.
TEST_F(ResultsDatabaseTest, SqlAndControlTextIsStoredAsGiven)
{
    const std::string serial = "x'); DROP TABLE runs; --";
    const std::string station = std::string("st\x1b[2J\r\n\0\"", 10);
    TestRun run = SmallRun(IdOf(7), serial, station, "2024-05-01T10:00:00", RunOutcome::Pass, {12.0});
    run.planName = "' OR 1=1 --";
    run.ports = {std::string("tty\0\x01", 5)};
    run.trials[0].port = "a\"b'c";
    Store(Db(), run);
    Reopen();

    const auto runs = Db().Runs(Filter(serial, station));
    ASSERT_TRUE(runs) << runs.error;
    ASSERT_EQ(runs.value->size(), 1u);
    const auto read = Db().Run(IdOf(7));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->run, run);
}

// Station A: module M1 failed, then passed on a retest (written first, but
// started later); M2 passed; a run without a serial number passed. Station
// B: M1 passed (its first run there), M4 failed, M5 never ended.
class YieldTest : public ResultsDatabaseTest {
protected:
    void SetUp() override
    {
        ResultsDatabaseTest::SetUp();
        Store(Db(), RunOf(1, "M1", "A", "2024-05-02T09:00:00", RunOutcome::Pass, "fw2", {20.0, 30.0, std::nullopt}));
        Store(Db(), RunOf(2, "M1", "A", "2024-05-01T09:00:00", RunOutcome::Fail, "fw1", {50.0, std::nullopt}));
        Store(Db(), RunOf(3, "M2", "A", "2024-05-01T10:00:00", RunOutcome::Pass, "fw1", {25.0}));
        Store(Db(), RunOf(4, "", "A", "2024-05-02T10:00:00", RunOutcome::Pass, "fw2", {22.5}));
        Store(Db(), RunOf(5, "M1", "B", "2024-05-02T11:00:00", RunOutcome::Pass, "fw2", {40.0, 41.0}));
        Store(Db(), RunOf(6, "M4", "B", "2024-05-01T12:00:00", RunOutcome::Fail, "fw1", {std::nullopt}));
        Store(Db(), RunOf(7, "M5", "B", "2024-05-02T12:00:00", std::nullopt, "fw2", {1.0}));
    }

    static TestRun RunOf(int n, const std::string& serial, const std::string& station, const std::string& startedAt,
                       std::optional<RunOutcome> outcome, const std::string& firmware,
                       const std::vector<std::optional<double>>& ttffs)
    {
        TestRun run = SmallRun(IdOf(n), serial, station, startedAt, outcome, ttffs);
        run.firmware = firmware;
        run.marginal = n == 3;
        run.planName = n % 2 ? "P" : "";
        run.planVersion = n % 2 ? "1.0" : "";
        return run;
    }

    std::vector<YieldGroup> Groups(YieldBy by)
    {
        const auto groups = Db().Yield(by);
        EXPECT_TRUE(groups) << groups.error;
        return groups.value.value_or(std::vector<YieldGroup>{});
    }
};

TEST_F(YieldTest, GroupsCountRunsModulesAndFirstPasses)
{
    struct Expected {
        std::string label;
        int runs, passed, unfinished, modules, firstPass;
    };
    struct Case {
        YieldBy by;
        std::vector<Expected> groups;
    };
    const std::vector<Case> cases = {
        {YieldBy::Station, {{"A", 4, 3, 0, 3, 2}, {"B", 2, 1, 1, 2, 1}}},
        {YieldBy::Day, {{"2024-05-01", 3, 1, 0, 3, 1}, {"2024-05-02", 3, 3, 1, 2, 2}}},
        {YieldBy::Firmware, {{"fw1", 3, 1, 0, 3, 1}, {"fw2", 3, 3, 1, 2, 2}}},
        {YieldBy::Plan, {{"", 3, 1, 0, 3, 1}, {"P 1.0", 3, 3, 1, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.by));
        const std::vector<YieldGroup> groups = Groups(c.by);
        ASSERT_EQ(groups.size(), c.groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const Expected& e = c.groups[i];
            SCOPED_TRACE(e.label);
            EXPECT_EQ(groups[i].label, e.label);
            EXPECT_EQ(groups[i].runs, e.runs);
            EXPECT_EQ(groups[i].passedRuns, e.passed);
            EXPECT_EQ(groups[i].unfinishedRuns, e.unfinished);
            EXPECT_EQ(groups[i].modules, e.modules);
            EXPECT_EQ(groups[i].firstPassModules, e.firstPass);
            EXPECT_DOUBLE_EQ(groups[i].firstPassYield, static_cast<double>(e.firstPass) / e.modules);
        }
    }
}

// The percentiles are TtffStatistics' over the passed trials of the
// group's finished runs: no timeout, nothing of the unfinished run.
TEST_F(YieldTest, TtffPercentilesAreOverThePassedTrialsOfFinishedRuns)
{
    const std::vector<YieldGroup> groups = Groups(YieldBy::Station);
    ASSERT_EQ(groups.size(), 2u);
    const std::vector<std::vector<double>> ttffs = {{20, 22.5, 25, 30, 50}, {40, 41}};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(groups[i].label);
        EXPECT_EQ(groups[i].ttffP50, TtffStatistics::Percentile(ttffs[i], 0.5));
        EXPECT_EQ(groups[i].ttffP95, TtffStatistics::Percentile(ttffs[i], 0.95));
    }
    EXPECT_DOUBLE_EQ(*groups[0].ttffP95, 46.0);
}

// A run that never ended makes a group with no module and no TTFF.
TEST_F(ResultsDatabaseTest, AGroupOfUnfinishedRunsAloneHasNoModulesAndNoTtff)
{
    Store(Db(), SmallRun(IdOf(1), "M1", "A", "2024-05-01T09:00:00", std::nullopt));
    const auto groups = Db().Yield(YieldBy::Station);
    ASSERT_TRUE(groups) << groups.error;
    ASSERT_EQ(groups.value->size(), 1u);
    EXPECT_EQ(groups.value->front().runs, 0);
    EXPECT_EQ(groups.value->front().unfinishedRuns, 1);
    EXPECT_EQ(groups.value->front().modules, 0);
    EXPECT_EQ(groups.value->front().ttffP50, std::nullopt);
}

} // namespace

} // namespace vantrel
