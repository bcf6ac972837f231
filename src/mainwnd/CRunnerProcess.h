#pragma once
// The external runner's process: started without a shell, in a process
// group of its own, with /dev/null for its standard streams and none of the
// station's other descriptors; ended with all its descendants and reaped.
// Starts and stops from the UI thread and the worker are serialised by one
// lock.
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

class CRunnerProcess {
public:
    CRunnerProcess() = default;
    ~CRunnerProcess();
    CRunnerProcess(const CRunnerProcess&) = delete;
    CRunnerProcess& operator=(const CRunnerProcess&) = delete;

    // Ends the process started last, if any, then starts `program` with
    // `args` (argv[1]...), in the current directory and environment. False, with the system's reason, when no process
    // could be made (missing or not executable program).
    bool Start(const std::string& program, const std::vector<std::string>& args);
    // Ends the process started last, if any, with every process it started
    // (its group, and children that left it), and reaps it.
    void Stop();
    pid_t Pid() const;
    int LastError() const;

private:
    void StopLocked();

    mutable std::mutex m_mutex;
    pid_t m_pid = -1;
    int m_lastError = 0;
};
