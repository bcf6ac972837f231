#pragma once
// Runs and trials for the results database's tests: one with every field
// and figure set, and small ones that differ where a filter or a yield
// looks.
#include "records/ResultsDatabase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel::records_test {

// A trial with every figure set; a timeout has no TTFF and no fix.
inline TrialRecord FullTrial(int number, std::optional<double> ttff)
{
    TrialRecord t;
    t.trial = number;
    t.startType = "Cold Start";
    t.model = "RX20";
    t.port = "/dev/ttyUSB0";
    t.passed = ttff.has_value();
    t.ttff = ttff;
    t.chipReport = number % 2 == 0;
    t.timeOfDay = "2024-05-01T10:0" + std::to_string(number) + ":00";
    t.usedSatellites = 0;
    t.moduleId = "A1B2C3D4E5";
    t.firmware = "FW 2.1";
    t.epochs = 40 + number;
    t.checksumErrors = number - 1;
    t.noFixMs = 12.5 * number;
    if (!ttff)
        return t;
    t.averageCn0 = 41.234567891234;
    t.usedSatellites = 14;
    t.firstFix = GeoPosition{48.11730000001, -11.51666666667, 545.4};
    t.systems = {{'G', 11, 9, 42.125}, {'R', 6, 5, std::nullopt}, {'E', 4, 0, std::nullopt}};
    t.wireTtffMs = *ttff * 1000 + 0.25;
    t.chipTtff = *ttff - 0.1;
    return t;
}

// A run with every field of its own set, and the two trials above.
inline TestRun FullRun()
{
    TestRun run;
    run.runId = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
    run.station = "Bench 3";
    run.operatorName = "kim";
    run.serial = "SN-000123";
    run.model = "RX20";
    run.firmware = "FW 2.1";
    run.moduleId = "A1B2C3D4E5";
    run.ports = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
    run.startType = "Cold Start";
    run.talkers = "ALL";
    run.planName = "RX20 production";
    run.planVersion = "3";
    run.startedAt = "2024-05-01T10:00:00";
    run.endedAt = "2024-05-01T10:09:30";
    run.trials = {FullTrial(1, 31.5), FullTrial(2, std::nullopt)};
    run.outcome = RunOutcome::Pass;
    run.marginal = true;
    using vantrel::Limit;
    run.limits = {
        {{"cold95", "ttff.cold.p95", Limit::Compare::AtMost, std::nullopt, 45.0, 2.5, "s"}, 44.0, true, true},
        {{"rate", "ttff.cold.rate", Limit::Compare::AtLeast, 0.9, std::nullopt, 0, ""}, 0.5, false, false},
        {{"cn0", "cn0.mean", Limit::Compare::Within, 30.0, 50.0, 1, "dB-Hz"}, std::nullopt, false, false},
    };
    run.reason = "rate: 0.5 below 0.9";
    run.capturePath = "capture-0f1e2d3c.nmea";
    run.captureSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    return run;
}

// A small run: the fields filters and yields look at, and passed trials
// of these TTFFs.
inline TestRun SmallRun(const std::string& id, const std::string& serial, const std::string& station,
                        const std::string& startedAt, std::optional<RunOutcome> outcome,
                        const std::vector<std::optional<double>>& ttffs = {})
{
    TestRun run;
    run.runId = id;
    run.serial = serial;
    run.station = station;
    run.model = "RX10";
    run.startedAt = startedAt;
    run.outcome = outcome;
    if (outcome)
        run.endedAt = startedAt;
    for (const auto& ttff : ttffs) {
        TrialRecord t;
        t.trial = static_cast<int>(run.trials.size()) + 1;
        t.passed = ttff.has_value();
        t.ttff = ttff;
        run.trials.push_back(t);
    }
    return run;
}

// The run written as the station writes it: begun, its trials one by one,
// ended when it has an outcome.
inline void Store(vantrel::ResultsDatabase& db, const TestRun& run)
{
    TestRun begun = run;
    begun.trials.clear();
    ASSERT_EQ(db.BeginRun(begun), std::nullopt);
    for (const TrialRecord& trial : run.trials)
        ASSERT_EQ(db.AddTrial(run.runId, trial), std::nullopt);
    if (run.outcome) {
        ASSERT_EQ(db.EndRun(run), std::nullopt);
    }
}

} // namespace vantrel::records_test
