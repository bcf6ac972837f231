// vantrel-cli results run as a program on a results.db filled through the
// library: list, show, export and yield, their filters, the texts printed
// escaped, and the errors.
#include "support/CliRun.h"

#include "platform/TemporaryDirectory.h"
#include "records/ResultsDatabase.h"
#include "support/FileContents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {
namespace {

using testing::HasSubstr;
using testing::Not;
using vantrel::RunOutcome;
using vantrel::TestRun;

// The serial number of the second run holds a comma, quotes, a line end
// and an escape sequence that would clear the terminal.
const std::string kHostileSerial = "SN,\"7\"\n\x1b[2J";

// A trial without a TTFF is one that did not pass, and it has no position either. number becomes
// the last digit of the minute, so it must be 0 to 9: trial 2 ends at 10:02:00. The day is the
// same for the trials of all runs.
TrialRecord Trial(int number, std::optional<double> ttff)
{
    TrialRecord t;
    t.trial = number;
    t.startType = "Cold Start";
    t.passed = ttff.has_value();
    t.ttff = ttff;
    t.timeOfDay = "2024-05-01T10:0" + std::to_string(number) + ":00";
    if (ttff)
        t.firstFix = GeoPosition{48.1173, 11.5167, 545.4};
    return t;
}

// Station, model, firmware and plan are the same for all runs, so a filter can tell them apart by
// serial number, start and outcome. A run without an outcome is an unfinished one.
TestRun MakeRun(const std::string& id, const std::string& serial, const std::string& startedAt,
            std::optional<RunOutcome> outcome, std::vector<TrialRecord> trials)
{
    TestRun run;
    run.runId = id;
    run.serial = serial;
    run.station = "bench-1";
    run.model = "RX20";
    run.firmware = "2.1";
    run.planName = "prod";
    run.planVersion = "4";
    run.startedAt = startedAt;
    run.outcome = outcome;
    run.trials = std::move(trials);
    return run;
}

// Each test gets a database of its own with three runs: a failed one, a marginal pass with the
// hostile serial number, and an unfinished one with the serial number of the first.
class ResultsCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto opened = vantrel::ResultsDatabase::Open(m_path);
        ASSERT_TRUE(opened) << opened.error;
        // db refers into opened, which lives until SetUp ends; the tests reach the data through
        // the program alone.
        auto& db = **opened.value;
        TestRun first = MakeRun("aaaaaaaa-1111-4000-8000-000000000001", "SN-1", "2024-05-01T10:00:00", RunOutcome::Fail,
                            {Trial(1, 30.0), Trial(2, std::nullopt)});
        // The measured values are set by hand, not worked out from the trials. 44.0 is within the
        // bound of 45.0 but above 45.0 - 2 = 43.0, so it passes as marginal; 0.5 is below 0.9 and
        // fails.
        first.limits = {{{"cold95", "ttff.cold.p95", vantrel::Limit::Compare::AtMost, std::nullopt, 45.0, 2, "s"},
                         44.0, true, true},
                        {{"rate", "ttff.cold.rate", vantrel::Limit::Compare::AtLeast, 0.9, std::nullopt, 0, ""},
                         0.5, false, false}};
        first.reason = "rate below 0.9";
        TestRun second = MakeRun("bbbbbbbb-2222-4000-8000-000000000002", kHostileSerial, "2024-05-02T10:00:00",
                             RunOutcome::Pass, {Trial(1, 20.0)});
        second.marginal = true;
        TestRun third = MakeRun("cccccccc-3333-4000-8000-000000000003", "SN-1", "2024-05-03T10:00:00", std::nullopt,
                            {Trial(1, 25.0)});
        // A run is begun before its trials are added and ended after them. The third has no
        // outcome, so EndRun is left out and it stays unfinished in the database.
        for (const TestRun& run : {first, second, third}) {
            ASSERT_EQ(db.BeginRun(run), std::nullopt);
            for (const TrialRecord& trial : run.trials)
                ASSERT_EQ(db.AddTrial(run.runId, trial), std::nullopt);
            if (run.outcome) {
                ASSERT_EQ(db.EndRun(run), std::nullopt);
            }
        }
    }

    // The first argument must be the command, since --db is put right behind it: {"list",
    // "--serial", "SN-1"} becomes results list --db FILE --serial SN-1. With withErrors false the
    // error stream is thrown away, so the output can be parsed as pure CSV or JSON.
    ProgramRun Results(std::vector<std::string> arguments, bool withErrors = true)
    {
        // results COMMAND --db FILE ARGUMENTS...
        arguments.insert(arguments.begin() + 1, {"--db", m_path});
        arguments.insert(arguments.begin(), "results");
        Process::Options options;
        if (!withErrors)
            options.errors = Process::Stream::Null();
        return RunCli(arguments, options);
    }

    const TemporaryDirectory m_dir{"vantrel-results"};
    // Built from m_dir, which therefore has to be declared first.
    const std::string m_path = (m_dir / "results.db").string();
};

TEST_F(ResultsCommandTest, ListShowsOneRunALineNewestFirstWithTextsEscaped)
{
    const ProgramRun run = Results({"list"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, Not(HasSubstr("\x1b")));
    // The columns are as wide as their longest escaped text: the hostile serial number takes 17
    // characters once escaped, and two spaces follow it.
    const std::vector<std::string> expected = {
        "STARTED              RUN       SERIAL             STATION  MODEL  FIRMWARE  PLAN    TRIALS  OUTCOME",
        "2024-05-03T10:00:00  cccccccc  SN-1               bench-1  RX20   2.1       prod 4  1       UNFINISHED",
        "2024-05-02T10:00:00  bbbbbbbb  SN,\"7\"\\x0A\\x1B[2J  bench-1  RX20   2.1       prod 4  1       PASS MARGINAL",
        "2024-05-01T10:00:00  aaaaaaaa  SN-1               bench-1  RX20   2.1       prod 4  2       FAIL",
    };
    std::string lines;
    for (const std::string& line : expected)
        lines += line + '\n';
    EXPECT_EQ(run.output, lines);
}

TEST_F(ResultsCommandTest, ListFiltersChooseTheRuns)
{
    struct Case {
        std::vector<std::string> filters;
        std::vector<std::string> ids; // short ids listed, in order
    };
    // --since takes in the day it names, so the run of May 2 is listed and that of May 1 is not.
    // The outcome is accepted in small letters here and in capitals in the export test.
    const std::vector<Case> cases = {
        {{"--serial", "SN-1"}, {"cccccccc", "aaaaaaaa"}},
        {{"--serial", kHostileSerial}, {"bbbbbbbb"}},
        {{"--outcome", "unfinished"}, {"cccccccc"}},
        {{"--since", "2024-05-02", "--station", "bench-1"}, {"cccccccc", "bbbbbbbb"}},
        {{"--station", "bench-2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.filters));
        std::vector<std::string> arguments = {"list"};
        arguments.insert(arguments.end(), c.filters.begin(), c.filters.end());
        const ProgramRun run = Results(arguments);
        ASSERT_EQ(run.status, 0) << run.output;
        std::vector<std::string> ids;
        // This finds the ids in a fixed order, not the printed one; the sort by their place in the
        // output then gives the order of the list, so one comparison checks both choice and order.
        for (const std::string id : {"aaaaaaaa", "bbbbbbbb", "cccccccc"})
            if (run.output.find(id) != std::string::npos)
                ids.push_back(id);
        std::sort(ids.begin(), ids.end(), [&](const auto& a, const auto& b) {
            return run.output.find(a) < run.output.find(b);
        });
        EXPECT_EQ(ids, c.ids) << run.output;
        // No match is no error: the status stays 0 and a sentence takes the place of the table
        // with its heads.
        if (c.ids.empty()) {
            EXPECT_EQ(run.output, "No runs.\n");
        }
    }
}

TEST_F(ResultsCommandTest, ShowPrintsTheRunItsLimitsAndItsTrials)
{
    // Eight characters are enough to name the run, and capitals match the small letters of the
    // stored id.
    const ProgramRun run = Results({"show", "AAAAAAAA"});
    ASSERT_EQ(run.status, 0) << run.output;
    // The module id was not set by MakeRun and prints as a dash. The two limit lines are one text,
    // so the heads and the first row must follow each other.
    for (const char* line : {
             "Run:              aaaaaaaa-1111-4000-8000-000000000001\n",
             "Outcome:          FAIL\n",
             "Reason:           rate below 0.9\n",
             "Module id:        -\n",
             "LIMIT   MEASUREMENT     MEASURED  BOUND                   RESULT\n"
             "cold95  ttff.cold.p95   44 s      <= 45 s (marginal 2 s)  MARGINAL\n",
         })
        EXPECT_THAT(run.output, HasSubstr(line));
    EXPECT_THAT(run.output, HasSubstr("rate    ttff.cold.rate  0.5       >= 0.9"));
    EXPECT_THAT(run.output, HasSubstr("FAIL\n\nTrials:\n#  ENDED"));
    EXPECT_THAT(run.output, HasSubstr("1  2024-05-01T10:01:00  Cold Start  pass     30.0"));
    // A trial that did not pass is shown as a timeout, with a dash where the TTFF would be.
    EXPECT_THAT(run.output, HasSubstr("2  2024-05-01T10:02:00  Cold Start  timeout  -"));
    EXPECT_THAT(run.output, HasSubstr("48.1173000,11.5167000,545.4"));
}

TEST_F(ResultsCommandTest, ExportGivesOneRowOrObjectPerTrialWithItsRun)
{
    const ProgramRun csv = Results({"export", "--csv", "--outcome", "PASS"}, false);
    ASSERT_EQ(csv.status, 0) << csv.output;
    // The header, and one row whose serial number is quoted (RFC 4180) and
    // keeps its line end.
    EXPECT_EQ(csv.output.substr(0, csv.output.find('\n')).rfind("run_id,run_station,run_operator,run_serial,", 0), 0u);
    // The comma, the quotes and the line end put the field in quotes, with its own quotes doubled.
    // The escape character stays raw here, unlike in the list, because an export must give the
    // stored value back unchanged.
    EXPECT_THAT(csv.output, HasSubstr("\nbbbbbbbb-2222-4000-8000-000000000002,bench-1,,\"SN,\"\"7\"\"\n\x1b[2J\",RX20,"));
    EXPECT_THAT(csv.output, HasSubstr(",PASS,1,,,,1,Cold Start,"));

    const ProgramRun json = Results({"export", "--json"}, false);
    ASSERT_EQ(json.status, 0) << json.output;
    const auto document = nlohmann::json::parse(json.output);
    // One object for each trial: one of the third run, one of the second and two of the first, so
    // index 2 is the first trial of the oldest run.
    ASSERT_EQ(document.size(), 4u);
    // Newest run first, its trials in order.
    EXPECT_EQ(document[0]["run_outcome"], "UNFINISHED");
    EXPECT_EQ(document[1]["run_serial"], kHostileSerial);
    EXPECT_EQ(document[1]["run_marginal"], true);
    EXPECT_EQ(document[2]["trial"], 1);
    EXPECT_EQ(document[2]["ttff_s"], 30.0);
    EXPECT_EQ(document[3]["result"], "timeout");
    EXPECT_EQ(document[3]["run_id"], "aaaaaaaa-1111-4000-8000-000000000001");
}

TEST_F(ResultsCommandTest, YieldPrintsAGroupALine)
{
    const ProgramRun run = Results({"yield", "--by", "day"});
    ASSERT_EQ(run.status, 0) << run.output;
    // On May 1 one of one finished runs failed, so the yield is 0.0 %, and the TTFF comes from the
    // one trial that passed. On May 3 the sole run is unfinished: it counts in its own column, its
    // module and its 25.0 s are left out, and with nothing to divide by the yield is a dash.
    EXPECT_EQ(run.output,
              "DAY         RUNS  PASSED  UNFINISHED  MODULES  FIRST PASS  FIRST-PASS YIELD  TTFF P50 S  TTFF P95 S\n"
              "2024-05-01  1     0       0           1        0           0.0 %             30.0        30.0\n"
              "2024-05-02  1     1       0           1        1           100.0 %           20.0        20.0\n"
              "2024-05-03  0     0       1           0        0           -                 -           -\n");
}

TEST_F(ResultsCommandTest, TheDatabaseOfTheWorkingDirectoryIsTheDefault)
{
    // Without --by the groups are stations. The two finished runs belong to two modules, one of
    // which passed first time, so 1 of 2 gives 50.0 %; the unfinished second run of SN-1 does not
    // change that.
    const ProgramRun run = RunCli({"results", "yield", "--workdir", m_dir.Path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("bench-1  2     1       1           2        1           50.0 %"));
}

TEST_F(ResultsCommandTest, ErrorsEndWithStatusAndMessage)
{
    // The file exists and can be read but does not begin as an SQLite file does, so the error
    // comes from SQLite and not from a missing path.
    WriteFileBytes(m_dir / "noise.db", std::string(4096, '\x5a'));
    const std::string missing = (m_dir / "none" / "results.db").string();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Status 1 is for a database or a run that cannot be found or read, and for a malformed run
    // id; status 2 is for options that are missing or have a wrong value.
    const std::vector<Case> cases = {
        {{"results", "list", "--workdir", (m_dir / "none").string()}, 1, "No results database at " + missing + "."},
        {{"results", "show", "ffffffff", "--db", m_path}, 1, "No run ffffffff in " + m_path + "."},
        {{"results", "show", "abc", "--db", m_path}, 1, "abc is no run id"},
        {{"results", "list", "--db", (m_dir / "noise.db").string()}, 1, "noise.db: file is not a database"},
        {{"results", "export", "--db", m_path}, 2, "give --csv or --json"},
        {{"results", "list", "--since", "May 1", "--db", m_path}, 2, "not a day YYYY-MM-DD"},
        {{"results", "yield", "--by", "week", "--db", m_path}, 2, "week"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Called directly and not through Results, which would add --db to each case, also to the
        // one that tests --workdir.
        const ProgramRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message));
    }
    // Opening a database that is not there must fail without creating the file.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace

} // namespace vantrel
