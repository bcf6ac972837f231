#pragma once
// A test plan: what the station asks and keeps for each module, and the
// limits its runs are judged by. TestPlanFile reads one from TestPlan.ini,
// RunJudge judges a run by it; a plan read is always whole and valid.
#include "records/TestRun.h"
#include "stats/TrialRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// A limit of the plan and the runs it applies to.
struct PlanLimit {
    Limit limit;
    // "Warm Start", "Cold Start" or "Hot Start": only runs of that start
    // type; empty: every run.
    std::string startType;

    bool operator==(const PlanLimit&) const = default;
};

struct TestPlan {
    std::string name;    // never empty in a plan read from a file
    std::string version; // as written; may be empty
    bool askSerial = false;   // the station asks for the serial number before a test
    std::string serialPattern; // ECMAScript regex a serial must match whole; empty: any
    bool keepCapture = false; // keep a copy of the run's raw NMEA
    std::optional<GeoPosition> reference; // for error.horizontal
    std::vector<PlanLimit> limits; // in the file's order

    bool operator==(const TestPlan&) const = default;
};

} // namespace vantrel
