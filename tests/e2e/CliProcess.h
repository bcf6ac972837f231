#pragma once
// vantrel-cli run as a program by an end-to-end test: its standard output
// in a file (and its standard error in another, or inherited), waited for
// within a bound and killed after it.
#include "platform/Process.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::e2e {

class CliProcess {
public:
    // Starts vantrel-cli with the arguments; `errors` empty: the standard
    // error is the test's own. Throws when it cannot be started.
    CliProcess(const std::vector<std::string>& args, std::filesystem::path output, std::filesystem::path errors = {});

    // The lines of its standard output so far.
    std::vector<std::string> Lines() const;
    void Signal(int signal) const { m_process.Stop(signal); }
    int Pid() const { return m_process.Pid(); }
    // Its exit status, or -1 when it did not end within `bound` (it is
    // killed then).
    int Wait(std::chrono::seconds bound);

private:
    std::filesystem::path m_output;
    Process m_process;
};

struct CliResult {
    int status = -1; // -1: did not end in time and was killed
    std::vector<std::string> lines;
};

// Runs vantrel-cli to its end, at most `bound`.
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& output, std::chrono::seconds bound);

} // namespace vantrel::e2e
