#pragma once

#include "platform/Process.h"
#include "platform/TemporaryDirectory.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace vantrel::simtest {

// Runs vantrel-sim (or a link to it) as a child process with the device map
// in a test folder, and reads the ports it announces on its first output line
// (the --json form). Ending the object ends the process with SIGTERM.
class SimProcess {
public:
    // `program` is the path started (argv[0] is its file name); `deviceMap` is
    // put in VANTREL_DEVICEMAP.
    SimProcess(const std::string& program, const std::vector<std::string>& args, const std::string& deviceMap,
               const std::string& workDir = "");
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The role -> port map of the --json line; empty when none came in time.
    std::map<std::string, std::string> ReadPorts(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Sends SIGTERM and waits; the exit status, or -1 when it had to be killed.
    int Terminate(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the process to end by itself; the exit status, or -1 on time-out.
    int Wait(std::chrono::milliseconds timeout);
    // Everything the process wrote on its standard error so far.
    std::string Stderr() const;

    static std::string Executable();

private:
    // Holds the file of its standard error.
    TemporaryDirectory m_dir{"vantrel-sim"};
    Process m_process;
};

} // namespace vantrel::simtest
