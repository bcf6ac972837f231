#pragma once
// How a run's structured fields are stored as text, in results.db and on
// the results server alike: its ports and a trial's counts by system as
// JSON, a limit's comparison by name. One form, so that the server holds
// what the station's own file holds.
#include "records/TestRun.h"

#include <string>
#include <vector>

namespace vantrel {

class StoredFields {
public:
    static std::string Ports(const std::vector<std::string>& ports);
    static std::vector<std::string> PortsOf(const std::string& text);
    static std::string Systems(const std::vector<SystemCount>& systems);
    static std::vector<SystemCount> SystemsOf(const std::string& text);
    static const char* Compare(Limit::Compare compare);
    static Limit::Compare CompareOf(const std::string& text);
};

} // namespace vantrel
