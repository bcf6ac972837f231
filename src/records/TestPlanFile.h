#pragma once
// Reading a test plan file, TestPlan.ini, in the private-profile format:
//
//   [Plan]
//   Name=RX10 production         ; required
//   Version=3                    ; text, optional
//   AskSerial=1                  ; 0 or 1, default 0
//   SerialPattern=^SN[0-9]{2}-[0-9]{4}$
//   KeepCapture=1                ; 0 or 1, default 0
//   ReferenceLatitude=31.2304    ; degrees, both or neither
//   ReferenceLongitude=121.4737
//
//   [Limit.ColdP95]              ; one section a limit, in the order judged
//   Measurement=ttff.p95         ; see PlanMeasurement
//   Start=Cold                   ; Warm, Cold or Hot; optional: every run
//   Operator=<=                  ; <= needs High, >= needs Low, in needs both
//   High=45
//   Marginal=5                   ; width of the marginal band, >= 0; optional
//   Unit=s                       ; the measurement's own unit; optional
//
// A ';' at the start of a value or after a blank starts a comment, so the
// lines above read as written. Section and key names match without regard
// to case; measurement names and units are written as above.
//
// A plan is taken whole or not at all: anything the reader does not know or
// cannot use (an unknown section, key or measurement, a key given twice, a
// line that is no key, a bound that is no number, a pattern that is no
// regular expression) refuses the file, with the line it is on.
#include "records/TestPlan.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

// What reading a plan gave: a plan, or why the file was refused, or (a
// missing plan where one may be) neither.
struct TestPlanLoad {
    std::optional<TestPlan> plan;
    // "TestPlan.ini line 9: unknown measurement \"ttff.p99\"", or one about
    // the whole file ("TestPlan.ini: no [Plan] section"); empty unless refused.
    std::string error;
};

class TestPlanFile {
public:
    static constexpr const char* kName = "TestPlan.ini";

    // The plan kept in the station's folder: a folder without one has no
    // plan, which is no error.
    static TestPlanLoad InFolder(const std::filesystem::path& folder);
    // A plan the operator named: the file must be there.
    static TestPlanLoad Named(const std::filesystem::path& file);

private:
    static TestPlanLoad Read(const std::filesystem::path& file, bool mustExist);
};

} // namespace vantrel
