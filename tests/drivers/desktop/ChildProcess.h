#pragma once
// A program started for a desktop session (the X server, the simulated
// module, the station, xdotool), ended with the object. It dies with the
// process that started it too, so that a test killed by its time limit leaves
// nothing behind.
#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    struct Setup {
        // Added to (or replacing in) the caller's environment.
        std::map<std::string, std::string> env;
        // Working directory; the caller's when empty.
        std::string workDir;
        // Files that take the standard output and error; /dev/null when empty.
        std::string outFile;
        std::string errFile;
    };

    // argv[0] is looked up in PATH when it has no '/'. Throws when the
    // program cannot be started.
    ChildProcess(const std::vector<std::string>& argv, const Setup& setup);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running();
    // Waits for the end; the exit status (128 + signal when killed), or -1
    // when it is still running after `bound`.
    int Wait(std::chrono::milliseconds bound);
    // SIGTERM, then SIGKILL after `grace`; the exit status as Wait gives it.
    int Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// Runs a program to its end (bounded; killed after `bound`) and returns its
// exit status, -1 when it had to be killed.
int RunToEnd(const std::vector<std::string>& argv, const ChildProcess::Setup& setup, std::chrono::milliseconds bound);
