#pragma once
// A program started with an argument vector (no shell). Its standard output
// and error go into one pipe that the parent reads line by line, unless the
// options send either elsewhere; its standard input is the null device.
// What the child starts stays with it, to be killed with it: in a process
// group of its own on Linux (posix/: fork and exec), in a job on Windows
// (win32/: CreateProcessW). Should the parent die, the child is killed: on
// Linux when the thread that started it ends, on Windows with the job, as
// its last handle closes. One object is used from one thread at a time.
#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class Process {
public:
    // Where one of the child's standard streams goes.
    struct Stream {
        enum class To { Pipe, File, Null, Parent };
        To to = To::Pipe;
        // To::File: made anew (emptied when it is there), a relative path
        // taken from the parent's working directory.
        std::filesystem::path file;

        static Stream Pipe() { return {To::Pipe, {}}; }
        static Stream File(std::filesystem::path path) { return {To::File, std::move(path)}; }
        static Stream Null() { return {To::Null, {}}; }
        static Stream Parent() { return {To::Parent, {}}; }
    };

    struct Options {
        // Added to the parent's environment, or replacing its variable; an
        // empty value removes the variable, as Windows takes it.
        std::map<std::string, std::string> environment;
        // The child's working directory; the parent's when empty.
        std::filesystem::path directory;
        // The standard output; into the pipe unless told.
        Stream output;
        // The standard error; wherever the output goes unless told.
        std::optional<Stream> errors;
    };

    // `arguments` begins with the child's argv[0]. `program` is a path,
    // taken from the child's working directory when it is relative; on Linux
    // a name without '/' is looked up in the parent's PATH as a shell does.
    // Throws std::system_error when the pipe, a file or the process cannot
    // be made.
    Process(const std::string& program, const std::vector<std::string>& arguments, const Options& options);
    // With the options' defaults.
    Process(const std::string& program, const std::vector<std::string>& arguments);
    // Kills the child if it still runs, and what it started, and waits.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // False once the output has ended, and from the start when no stream
    // goes into the pipe.
    bool OutputOpen() const;
    // Reads what the pipe holds (waiting for something when it holds
    // nothing) and returns the lines it completed, without their line ends.
    // At the end of the output the unfinished last line comes out too, and
    // OutputOpen() becomes false.
    std::vector<std::string> ReadLines();
    // Asks the child alone to stop as an operator would: `signal` on Linux;
    // on Windows, which has no signals, whatever the signal, the child's
    // StopEvent when it watches one (a station does), else a Ctrl+Break to
    // its own process group. It ends in its own time.
    void Stop(int signal = SIGTERM) const;
    // Ends the child at once with everything it started.
    void Kill() const;
    // Waits for the end: the exit status, or 128 + the signal that ended it
    // (-1 when it cannot be learnt). Later calls give the same.
    int Wait();
    // The same, waiting at most `bound`: nothing while the child still runs.
    std::optional<int> Wait(std::chrono::milliseconds bound);
    // Stops the child and gives it `grace` to end; one still running then
    // is killed with what it started. Its exit status, nothing when it had
    // to be killed.
    std::optional<int> End(std::chrono::milliseconds grace);
    // The system's id of the child.
    int Pid() const;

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

} // namespace vantrel
