#include "sim/TruthFixes.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

namespace vantrel::simtest {

std::vector<TruthFix> TrialFixes(const std::filesystem::path& truth, const std::string& source)
{
    std::map<long, std::string> sources;
    std::vector<TruthFix> fixes;
    std::ifstream in(truth);
    for (std::string line; std::getline(in, line);) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_discarded())
            continue;
        if (event["event"] == "restart")
            sources[event["id"].get<long>()] = event["source"];
        else if (event["event"] == "fix" && sources[event["id"].get<long>()] == source)
            fixes.push_back({event["t"].get<double>(), event["interval"].get<double>()});
    }
    return fixes;
}

} // namespace vantrel::simtest
