#include "sim/TruthFixes.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

namespace vantrel::simtest {

std::vector<TruthFix> TrialFixes(const std::filesystem::path& truth, const std::string& source)
{
    std::map<long, std::string> sources;
    std::map<long, double> restarts;
    std::vector<TruthFix> fixes;
    std::ifstream in(truth);
    for (std::string line; std::getline(in, line);) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_discarded())
            continue;
        const long id = event.value("id", 0L);
        if (event["event"] == "restart") {
            sources[id] = event["source"];
            restarts[id] = event["t"].get<double>();
        } else if (event["event"] == "fix" && sources[id] == source) {
            const double at = event["t"].get<double>();
            fixes.push_back({at, event["interval"].get<double>(), at - restarts[id]});
        }
    }
    return fixes;
}

std::vector<TruthRestart> TruthRestarts(const std::filesystem::path& truth)
{
    std::vector<TruthRestart> restarts;
    std::ifstream in(truth);
    for (std::string line; std::getline(in, line);) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_discarded() && event["event"] == "restart")
            restarts.push_back({event["kind"], event["source"]});
    }
    return restarts;
}

} // namespace vantrel::simtest
