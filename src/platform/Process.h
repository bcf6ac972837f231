#pragma once
// A program started with an argument vector (no shell), its standard output
// and standard error both into one pipe that the parent reads line by line.
// The Linux form (posix/: posix_spawn) and the Windows form (win32/:
// CreateProcessW, the child in a job that ends it when the parent ends)
// differ in how they start, read, stop and wait; the lines are cut here.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class Process {
public:
    // Throws std::system_error when the pipe or the process cannot be made.
    Process(const std::string& program, const std::vector<std::string>& arguments);
    // A child still running is ended at once and waited for.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // False once the output has ended.
    bool OutputOpen() const;
    // Reads what the pipe holds (waiting for something when it holds
    // nothing) and returns the lines it completed, without their line ends.
    // At the end of the output the unfinished last line comes out too, and
    // OutputOpen() becomes false.
    std::vector<std::string> ReadLines();
    // Asks the child to stop as an operator would: SIGTERM on Linux, a
    // Ctrl+Break to its own process group on Windows. It ends in its own time.
    void Stop() const;
    // Waits for the end: the exit status, or 128 + the signal that ended it
    // (-1 when it cannot be learnt). Later calls give the same.
    int Wait();

    // Waits at most `bound` until the output of some of `children` (each
    // with its output open) has bytes to read or has ended; their indices.
    static std::vector<std::size_t> AwaitOutput(const std::vector<Process*>& children,
                                                std::chrono::milliseconds bound);
    // The file of the running program, to start another of itself.
    static std::string OwnProgram();

private:
    struct Native;

    // Reads at most `size` bytes of the output; 0 at its end (or when it
    // cannot be read), after which the output is closed.
    std::size_t ReadOutput(char* buffer, std::size_t size);

    std::unique_ptr<Native> m_native;
    std::string m_partial;
};
