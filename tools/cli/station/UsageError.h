#pragma once
// Wrong usage found after the command line was parsed: said on the
// standard error as "COMMAND: MESSAGE" and ended with exit status 2, before
// any file of the working directory is touched.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

namespace vantrel {

[[noreturn]] inline void RefuseUsage(const std::string& command, const std::string& message)
{
    std::cerr << command << ": " << message << '\n';
    throw CLI::RuntimeError(2);
}

} // namespace vantrel
