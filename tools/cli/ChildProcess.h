#pragma once
// A program started with an argument vector (posix_spawn, no shell), its
// standard output and standard error both into one pipe that the parent
// reads line by line.
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    // Throws std::system_error when the pipe or the process cannot be made.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    // A child still running is ended (SIGKILL) and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The read end of the output pipe; -1 once the output has ended.
    int OutputFd() const { return m_output; }
    // Reads what the pipe holds and returns the lines it completed (without
    // their line ends). At the end of the output the unfinished last line
    // comes out too, and OutputFd() becomes -1.
    std::vector<std::string> ReadLines();
    void Signal(int signal) const;
    // Waits for the end: the exit status, or 128 + the signal that ended it
    // (-1 when it cannot be learnt). Later calls give the same.
    int Wait();

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_partial;
    bool m_reaped = false;
    int m_status = -1;
};
