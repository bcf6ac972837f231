#pragma once
// The external runner's process: started without a shell, with the null
// device for its standard streams and none of the station's other files;
// ended with all its descendants. Starts and stops from the UI thread and
// the worker are serialised by one lock.
//
// Linux (posix/): a process group of its own, ended by signals and reaped.
// Windows (win32/): a process in a job object of its own, ended with the job.
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

class CRunnerProcess {
public:
    CRunnerProcess();
    ~CRunnerProcess();
    CRunnerProcess(const CRunnerProcess&) = delete;
    CRunnerProcess& operator=(const CRunnerProcess&) = delete;

    // Ends the process started last, if any, then starts `program` with
    // `args` (argv[1]...), in the current directory and environment. False,
    // with the system's reason, when no process could be made (missing or
    // not executable program).
    bool Start(const std::string& program, const std::vector<std::string>& args);
    // Ends the process started last, if any, with every process it started.
    void Stop();
    // The system's id of the process started last, -1 when there is none.
    pid_t Pid() const;
    // An errno value on every system: ENOENT for a missing program, EACCES
    // for one that may not be run; 0 after a start that succeeded.
    int LastError() const;

private:
    // The system's hold on one started runner.
    struct Child;

    // Each system's form: the errno value of a failed launch, or 0.
    int LaunchLocked(const std::string& program, const std::vector<std::string>& args);
    void EndLocked();

    mutable std::mutex m_mutex;
    std::unique_ptr<Child> m_child;
    int m_lastError = 0;
};
