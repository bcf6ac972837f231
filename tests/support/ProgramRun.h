#pragma once
// A program run to its end by a test, within a bound so that a hung program
// fails the test instead of holding it until its time limit.
#include "platform/Process.h"
#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct ProgramRun {
    int status = -1;    // -1: it did not end within the bound and was killed
    std::string output; // as it wrote it
};

// Its standard output, and its standard error unless `options.errors` sends
// that elsewhere, go to a file (a pipe could fill up while it runs) and come
// back in `output`.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             Process::Options options = {},
                             std::chrono::milliseconds bound = std::chrono::minutes(2))
{
    const TemporaryDirectory dir("vantrel-run");
    options.output = Process::Stream::File(dir / "output");
    ProgramRun run;
    {
        Process child(program, arguments, options);
        const std::optional<int> status = child.Wait(bound);
        if (status)
            run.status = *status;
    }
    run.output = ReadFileBytes(dir / "output");
    return run;
}

} // namespace vantrel
