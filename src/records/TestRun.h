#pragma once
// One module tested: what the station keeps of a run from Start to the end
// of its last trial, Stop, a failure or a lost port. The results database
// stores it, the verdict judges it against the test plan's limits.
#include "stats/TrialRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// How a run ended. Failed: a limit failed, or (without limits) a trial
// failed. Error: the bring-up failed, the port was lost or the module
// refused a restart. Aborted: Stop, closing the station, or a signal.
enum class RunOutcome { Pass, Fail, Error, Aborted };

// One limit of a test plan: a measurement compared with a low and/or a high
// bound; a figure within `marginal` of a bound that it meets lies in the
// marginal band.
struct Limit {
    enum class Compare { AtMost, AtLeast, Within }; // <=, >=, in
    std::string name;        // the plan's section "[Limit.NAME]"
    std::string measurement; // e.g. "ttff.p95", see PlanMeasurement
    Compare compare = Compare::AtMost;
    std::optional<double> low, high;
    double marginal = 0; // the marginal band's width, in the unit; 0: none
    std::string unit;

    bool operator==(const Limit&) const = default;
};

// A limit as a run met it: the figure measured, or none when the run gave
// none (no trial of that start type, no fix).
struct LimitResult {
    Limit limit;
    std::optional<double> measured;
    bool passed = false;
    bool marginal = false;

    bool operator==(const LimitResult&) const = default;
};

struct TestRun {
    std::string runId;    // UUID v4, lowercase with hyphens
    std::string station;  // the Station setting, else the host name
    std::string operatorName; // the Operator setting, else the login name
    std::string serial;   // as the operator or scanner gave it; may be empty
    std::string model;    // the model chosen in the settings ("RX10" ... "Other")
    std::string firmware; // as the module told it; empty when it did not
    std::string moduleId; // the module's unique id; empty when it did not
    std::vector<std::string> ports; // GPS, Main, PAIR port names used
    std::string startType;  // "Warm Start", "Cold Start", "Hot Start"
    std::string talkers;    // "ALL" or "GP"
    std::string planName;   // empty without a plan
    std::string planVersion;
    std::string startedAt;  // local time, "YYYY-MM-DDTHH:MM:SS"
    std::string endedAt;    // empty while the run is under way
    std::vector<TrialRecord> trials;
    // None while the run is under way, and for a run that never ended (the
    // station was killed): the database marks it unfinished.
    std::optional<RunOutcome> outcome;
    bool marginal = false; // a passing run with a figure in a marginal band
    std::vector<LimitResult> limits; // every limit the plan applied
    std::string reason;    // why it ended so: a failed limit, the error, "Stop"
    // The run's raw NMEA, when kept: the file's name beside results.db and
    // its SHA-256 in lowercase hex.
    std::string capturePath;
    std::string captureSha256;

    bool operator==(const TestRun&) const = default;
};

// "PASS", "FAIL", "ERROR", "ABORTED".
const char* OutcomeText(RunOutcome outcome);
std::optional<RunOutcome> OutcomeOfText(const std::string& text);

} // namespace vantrel
