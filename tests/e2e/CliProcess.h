#pragma once
// vantrel-cli run as a program by an end-to-end test: its standard output
// in a file (and its standard error in another, or inherited), waited for
// within a bound and killed after it.
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vantrel::e2e {

class CliProcess {
public:
    // Starts vantrel-cli with the arguments; `errors` empty: the standard
    // error is the test's own.
    CliProcess(const std::vector<std::string>& args, std::filesystem::path output, std::filesystem::path errors = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // The lines of its standard output so far.
    std::vector<std::string> Lines() const;
    void Signal(int signal) const;
    // Its exit status, or -1 when it did not end within `bound` (it is
    // killed then) or did not start.
    int Wait(std::chrono::seconds bound);

private:
    pid_t m_pid = -1;
    std::filesystem::path m_output;
    bool m_ended = false;
};

struct CliResult {
    int status = -1; // -1: did not end in time and was killed
    std::vector<std::string> lines;
};

// Runs vantrel-cli to its end, at most `bound`.
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& output, std::chrono::seconds bound);

// The lines of a text, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

} // namespace vantrel::e2e
