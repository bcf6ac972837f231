#pragma once
// Reads the simulated module's truth log: its restarts, and the fixes that
// followed restarts of one source ("PSRF101", "AT", the runner...), in order.
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::simtest {

struct TruthFix {
    double loggedAt; // the log's "t": when the fix was logged
    double interval; // real seconds from the first epoch without fix to the fix
    double sinceRestart; // real seconds from receiving the restart to writing the fix
};

std::vector<TruthFix> TrialFixes(const std::filesystem::path& truth, const std::string& source);

struct TruthRestart {
    std::string kind;   // hot, warm or cold
    std::string source; // the command that made it, or power-on
};

std::vector<TruthRestart> TruthRestarts(const std::filesystem::path& truth);

} // namespace vantrel::simtest
