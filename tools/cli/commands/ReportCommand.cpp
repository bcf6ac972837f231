#include "ReportCommand.h"

#include "UsageError.h"
#include "stats/TtffReportFile.h"
#include "ExistingUtf8File.h"
#include "platform/Utf8Path.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace vantrel {

ReportCommand::ReportCommand(CLI::App& app)
{
    CLI::App* command = app.add_subcommand("report", "statistics, verdict and a report from ttff.csv or a .json report");
    command->add_option("input", m_input, "ttff.csv (or another .csv of trials) or a .json report")
        ->required()
        ->check(ExistingUtf8File());
    m_report.AddTo(*command, "--out", true);
    command->callback([this] { Run(); });
}

void ReportCommand::Run() const
{
    // Writing the report over its own input would lose the trials.
    std::error_code unknown;
    if (std::filesystem::equivalent(Utf8Path(m_input), Utf8Path(m_report.ReportPath()), unknown))
        RefuseUsage("report", "--out names the input file " + m_input + "; choose another name");
    int status = -1;
    int damaged = 0;
    const TtffReportFile::DamagedRow skipped = [&](int line) {
        std::cerr << m_input << " line " << line << ": damaged row skipped\n";
        ++damaged;
    };
    try {
        status = m_report.Finish(TtffReportFile::Read(m_input, m_report.Options(), skipped), std::cout);
    } catch (const std::runtime_error& error) {
        std::cerr << "report: " << error.what() << '\n';
        throw CLI::RuntimeError(1);
    }
    if (status > 0)
        throw CLI::RuntimeError(status);
    if (damaged > 0)
        throw CLI::RuntimeError(kRowsSkipped);
}

} // namespace vantrel
