#pragma once
// "report INPUT --out FILE [--reference LAT,LON[,ALT]] [--pass-ttff S
// [--pass-rate P] [--confidence C]] [--figure ticks|wire]": statistics,
// verdict and a report (.csv, .json or .svg) from the trials of a ttff.csv
// written by the window or the CLI, or of a .json report (whose reference,
// criteria and figure are used unless given again). Exit status: the
// verdict's (0 PASS, 1 FAIL) when one was asked for, else 0; 1 when the
// input cannot be read or a passed trial lacks the figure; 2 for wrong usage;
// 4 when damaged rows of a .csv were skipped (each named on the standard
// error) and the verdict, if any, passed.
#include "ReportSettings.h"

#include <CLI/CLI.hpp>

#include <string>

namespace vantrel {

class ReportCommand {
public:
    explicit ReportCommand(CLI::App& app);

private:
    void Run() const;

    static constexpr int kRowsSkipped = 4;

    ReportSettings m_report;
    std::string m_input;
};

} // namespace vantrel
