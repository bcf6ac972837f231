// results.db with a million trials: how long Yield takes by station and by
// day, and the peak resident memory of the process that asks, against the
// sqlite3 program's own SQL for the counts it can give (runs and passes by
// group; SQLite has no percentile).
//
//   vantrel_results_bench [--runs 100000] [--trials 10] [--dir DIR]
//
// A child process fills a new database in DIR (default: a temporary folder,
// removed at the end) through ResultsDatabase's own writes, in one batch:
// runs over 8 stations, 30 days and 3 firmwares, a module retested now and
// then. The parent then opens the file afresh, so that its peak memory is
// that of the reads alone.
#include "platform/Process.h"
#include "platform/TemporaryDirectory.h"
#include "records/ResultsDatabase.h"
#include "records/Uuid.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using vantrel::GeoPosition;
using vantrel::Process;
using vantrel::ResultsDatabase;
using vantrel::RunOutcome;
using vantrel::TemporaryDirectory;
using vantrel::TestRun;
using vantrel::TrialRecord;

// Measures Yield over a large results.db and times the sqlite3 program on related SQL over the
// same file. A forked child makes the runs from one seeded generator, writes them in a single
// batch and exits; the parent opens the file only if that exit status is 0. The two yields come
// first, each printed with its time and the peak memory so far, and the sqlite3 queries follow
// once the parent's handle is gone. The fill has to stay in the child because a process's peak
// memory never goes down again.
struct Options {
    int runs = 100000;
    int trialsPerRun = 10;
    std::string dir;
};

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// RUSAGE_SELF leaves the child's fill out of the figure. Linux gives ru_maxrss in KiB, and as a
// high-water mark it can only stay level or rise between two calls.
long PeakRssKb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Apart from the run id, the fields follow from n and the seeded generator. Stations take turns: n
// = 100 goes to station-5, since 100 % 8 is 4.
TestRun MakeRun(int n, std::mt19937& random, int trialsPerRun)
{
    static const char* kFirmwares[] = {"1.0.4", "1.1.0", "1.2.0"};
    std::uniform_real_distribution<double> unit(0, 1);
    // The median is 30 s. With a sigma of 0.25 the 95th percentile lies near 45 s, a rough check
    // on the printed percentiles.
    std::lognormal_distribution<double> ttff(std::log(30.0), 0.25);
    TestRun run;
    run.runId = vantrel::Uuid::NewV4();
    run.station = "station-" + std::to_string(n % 8 + 1);
    run.operatorName = "bench";
    // About one module in ten comes back for a retest.
    const int module = unit(random) < 0.1 && n > 0 ? n - 1 - static_cast<int>(unit(random) * std::min(n, 50)) : n;
    // A retest takes the number of one of the up to 50 runs before it and so repeats that serial:
    // for n = 100 the module lies between 50 and 99. For n = 1 it can only be 0, never below.
    run.serial = "SN" + std::to_string(1000000 + module);
    run.model = "RX20";
    // The firmware hangs on the module, not on the run, so a retested module comes back with the
    // same one.
    run.firmware = kFirmwares[module % 3];
    run.startType = "Cold Start";
    run.talkers = "ALL";
    run.planName = "production";
    run.planVersion = "1";
    char started[32];
    // The day changes with each run and the hour with every 30 runs: n = 100 gives
    // 2024-05-11T03:40:41. The days stop at 30, so each date exists in May.
    std::snprintf(started, sizeof started, "2024-05-%02dT%02d:%02d:%02d", n % 30 + 1, n / 30 % 24, n % 60, n % 59);
    run.startedAt = started;
    run.endedAt = started;
    bool passed = true;
    for (int i = 1; i <= trialsPerRun; ++i) {
        TrialRecord t;
        t.trial = i;
        t.startType = run.startType;
        t.model = run.model;
        t.port = "/dev/ttyUSB0";
        t.passed = unit(random) > 0.02;
        passed = passed && t.passed;
        // A failed trial keeps the defaults of TrialRecord here and has no time to first fix set,
        // so it adds no made-up value to the measurements.
        if (t.passed) {
            t.ttff = ttff(random);
            t.averageCn0 = 40 + 5 * unit(random);
            t.usedSatellites = 12;
            t.firstFix = GeoPosition{48.1173, 11.5167, 545.4};
            t.systems = {{'G', 11, 9, 42.0}, {'E', 6, 4, 39.5}};
        }
        t.timeOfDay = started;
        run.trials.push_back(t);
    }
    // One failed trial fails the run. At 2 % failures and 10 trials, about 82 % of the runs pass
    // (0.98 to the tenth power).
    run.outcome = passed ? RunOutcome::Pass : RunOutcome::Fail;
    return run;
}

// The child's work: the database filled through the library's writes.
int Fill(const std::string& path, const Options& options)
{
    auto opened = ResultsDatabase::Open(path);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    ResultsDatabase& db = **opened.value;
    // The fixed seed repeats the same sequence of draws on each start, which keeps timings of
    // different builds comparable.
    std::mt19937 random(20240501);
    const auto start = Clock::now();
    // The first write that fails ends the loop and hands its text out through Batch; an empty
    // optional means that all rows were written. The time printed below includes making the rows.
    const auto failed = db.Batch([&]() -> vantrel::WriteError {
        for (int n = 0; n < options.runs; ++n) {
            const TestRun run = MakeRun(n, random, options.trialsPerRun);
            if (auto error = db.BeginRun(run))
                return error;
            for (const TrialRecord& trial : run.trials)
                if (auto error = db.AddTrial(run.runId, trial))
                    return error;
            if (auto error = db.EndRun(run))
                return error;
        }
        return std::nullopt;
    });
    if (failed) {
        std::fprintf(stderr, "%s\n", failed->c_str());
        return 1;
    }
    std::printf("fill: %d runs, %d trials in %.1f s\n", options.runs, options.runs * options.trialsPerRun,
                SecondsSince(start));
    // The child ends by _exit, which flushes nothing.
    std::fflush(stdout);
    return 0;
}

// The clock stops before anything is printed, so only the call itself is timed. A failed query
// ends the program, as there is nothing left to compare.
void TimeYield(ResultsDatabase& db, vantrel::YieldBy by, const char* name)
{
    const auto start = Clock::now();
    const auto groups = db.Yield(by);
    const double seconds = SecondsSince(start);
    if (!groups) {
        std::fprintf(stderr, "%s\n", groups.error.c_str());
        std::exit(1);
    }
    std::printf("Yield(by=%s): %zu groups in %.2f s; peak RSS so far %ld KiB\n", name, groups.value->size(), seconds,
                PeakRssKb());
    const auto& first = groups.value->front();
    // A percentile the group does not have is printed as 0.00.
    std::printf("  first group %s: runs %d, passed %d, modules %d, first-pass yield %.3f, p50 %.2f s, p95 %.2f s\n",
                first.label.c_str(), first.runs, first.passedRuns, first.modules, first.firstPassYield,
                first.ttffP50.value_or(0), first.ttffP95.value_or(0));
}

// The time covers starting the program, opening the file and writing the rows as well as the
// query. A failure does not stop the bench; it shows in the printed status.
void TimeSqlite3(const std::string& path, const char* name, const std::string& sql)
{
    const TemporaryDirectory out("vantrel-bench-out");
    Process::Options options;
    // The rows go to a file, so they neither mix with the report nor wait for this process to read
    // them.
    options.output = Process::Stream::File(out / "rows");
    const auto start = Clock::now();
    Process sqlite3("sqlite3", {"sqlite3", path, sql}, options);
    const int status = sqlite3.Wait();
    const double seconds = SecondsSince(start);
    std::ifstream rows(out / "rows");
    std::string firstRow;
    std::getline(rows, firstRow);
    std::printf("sqlite3 %s: %.2f s (status %d); first row %s\n", name, seconds, status, firstRow.c_str());
}

Options Parse(int argc, char** argv)
{
    Options options;
    // Arguments are taken in pairs. An unknown name is skipped with its value, and a last name
    // without a value is ignored: "--runs 500 --trials" leaves the trials at 10.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--runs")
            options.runs = std::atoi(argv[i + 1]);
        else if (name == "--trials")
            options.trialsPerRun = std::atoi(argv[i + 1]);
        else if (name == "--dir")
            options.dir = argv[i + 1];
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    const TemporaryDirectory temporary("vantrel-results-bench");
    const std::string path =
        ((options.dir.empty() ? temporary.Path() : std::filesystem::path(options.dir)) / "results.db").string();
    // Text still buffered at the fork would be in both processes and come out twice, as Fill
    // flushes its copy too.
    std::fflush(stdout);
    const pid_t child = ::fork();
    // With _exit the child runs no destructors of main, so it does not remove the temporary folder
    // that the parent is about to read from.
    if (child == 0)
        ::_exit(Fill(path, options));
    int status = 0;
    ::waitpid(child, &status, 0);
    // Fill has already printed its own error; a child ended by a signal also stops here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
    std::printf("file: %.0f MiB\n", static_cast<double>(std::filesystem::file_size(path)) / (1 << 20));

    // This is the baseline: what the later peaks show above it came with opening and reading the
    // database.
    std::printf("peak RSS before opening: %ld KiB\n", PeakRssKb());
    {
        auto opened = ResultsDatabase::Open(path);
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error.c_str());
            return 1;
        }
        TimeYield(**opened.value, vantrel::YieldBy::Station, "station");
        TimeYield(**opened.value, vantrel::YieldBy::Day, "day");
    }
    // Shared by the two counting queries below: only runs with an outcome count, and GROUP BY 1
    // groups by whatever the first selected column is.
    const std::string finished = "FROM runs WHERE outcome IS NOT NULL GROUP BY 1 ORDER BY 1";
    TimeSqlite3(path, "runs and passes by station",
                "SELECT station, count(*), sum(outcome = 'PASS') " + finished);
    // The first ten characters of started_at are the date, such as 2024-05-11. The comparison with
    // 'PASS' yields 1 or 0 in SQLite, so its sum is the number of passes.
    TimeSqlite3(path, "runs and passes by day",
                "SELECT substr(started_at, 1, 10), count(*), sum(outcome = 'PASS') " + finished);
    TimeSqlite3(path, "passed trials and mean TTFF by station",
                "SELECT r.station, count(*), avg(t.ttff) FROM trials t JOIN runs r ON r.id = t.run "
                "WHERE t.passed AND r.outcome IS NOT NULL GROUP BY 1 ORDER BY 1");
    // The outer count leaves a single row to print, so writing out hundreds of thousands of rows
    // does not enter the time.
    TimeSqlite3(path, "passed trials sorted by station and TTFF",
                "SELECT count(*) FROM (SELECT r.station, t.ttff FROM trials t JOIN runs r ON r.id = t.run "
                "WHERE t.passed AND r.outcome IS NOT NULL ORDER BY 1, 2)");
    return 0;
}
