#pragma once
// "send [station options] COMMAND": what the console's Send does, without a
// window; prints the outcome line (and the status lines). Exit status 0 when
// the command passed, 1 otherwise, 2 for wrong usage.
#include "StationOptions.h"

#include <CLI/CLI.hpp>

#include <string>

namespace vantrel {

class ConsoleSendCommand {
public:
    explicit ConsoleSendCommand(CLI::App& app);

private:
    void Run() const;

    StationOptions m_station;
    std::string m_command;
};

} // namespace vantrel
