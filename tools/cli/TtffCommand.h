#pragma once
// "ttff [station options] [--start warm|cold|hot] [--limit S] [--trials N]":
// the window's TTFF test without a window. Loads Config.ini from the working
// directory, applies the options, presses Run, waits for the reading loop,
// presses Start and prints every status line until the test ends.
// Exit status: 0 when every trial passed, 1 when a trial or the bring-up
// failed, 2 for wrong usage.
#include "StationOptions.h"

#include <CLI/CLI.hpp>

class TtffCommand {
public:
    explicit TtffCommand(CLI::App& app);

private:
    void Run() const;

    StationOptions m_station;
    std::string m_start = "cold";
    int m_limit = 45;
    int m_trials = 1;
};
