#pragma once
// vantrel-cli run as a program to its end: its exit status and everything it
// printed, the standard error with the output unless the options say
// otherwise.
#include "support/ProgramRun.h"

namespace vantrel {

inline ProgramRun RunCli(const std::vector<std::string>& arguments, const Process::Options& options = {})
{
    std::vector<std::string> words = {"vantrel-cli"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(VANTREL_CLI_PATH, words, options);
}

} // namespace vantrel
