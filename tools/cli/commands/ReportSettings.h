#pragma once
// The options that turn trial records into statistics, a verdict and a
// report file, shared by "ttff" and "report": --reference LAT,LON[,ALT],
// --pass-ttff S, --pass-rate P, --confidence C, --figure ticks|wire and the
// report file.
#include "stats/TtffReport.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

namespace vantrel {

class ReportSettings {
public:
    // `reportOption` names the option of the report file ("--report" or "--out").
    void AddTo(CLI::App& command, const std::string& reportOption, bool reportRequired);
    // The options as given: the reference, the verdict's criteria and the
    // figure when set.
    ReportOptions Options() const;
    const std::string& ReportPath() const { return m_reportPath; }
    // The --reference text as given; empty when none.
    const std::string& ReferenceText() const { return m_reference; }
    // Makes a relative report path absolute, before the command changes directory.
    void AnchorReportPath();
    // Prints the statistics and the verdict, writes the report file when one
    // was asked for. The exit status of the verdict (0 PASS, 1 FAIL), or -1
    // when no verdict was asked for.
    int Finish(const TtffReport& report, std::ostream& out) const;

private:
    std::string m_reportPath;
    std::string m_reference;
    double m_passTtff = -1;
    double m_passRate = 0.95;
    double m_confidence = 0.95;
    std::string m_figure;
};

} // namespace vantrel
