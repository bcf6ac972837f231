#pragma once
// The entries of a plan file made into a TestPlan, or the first thing wrong
// with them; the format is described in TestPlanFile.h.
#include "records/TestPlanFile.h"
#include "settings/PrivateProfile.h"

#include <string>
#include <vector>

namespace vantrel {

class TestPlanParser {
public:
    // `fileName` starts every refusal: "TestPlan.ini line 9: ...".
    static TestPlanLoad Parse(const std::vector<PrivateProfile::Entry>& entries, const std::string& fileName);
};

} // namespace vantrel
