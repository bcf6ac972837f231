#include "ReportSettings.h"

#include "stats/PositionError.h"
#include "stats/TtffReportFile.h"
#include "platform/Utf8Path.h"

#include <filesystem>

namespace vantrel {

void ReportSettings::AddTo(CLI::App& command, const std::string& reportOption, bool reportRequired)
{
    CLI::Option* report =
        command.add_option(reportOption, m_reportPath, "report file: .csv (trials), .json (everything) or .svg (chart)")
            ->check([](const std::string& path) {
                return TtffReportFile::KnownForm(path) ? std::string() : "the name must end in .csv, .json or .svg";
            });
    if (reportRequired)
        report->required();
    command.add_option("--reference", m_reference, "surveyed point LAT,LON[,ALT] (degrees, metres): position errors")
        ->check([](const std::string& text) {
            return PositionError::ParseReference(text) ? std::string() : "expected LAT,LON or LAT,LON,ALT";
        });
    command.add_option("--pass-ttff", m_passTtff, "verdict: a trial counts when it fixes within S seconds")
        ->check(CLI::PositiveNumber);
    command.add_option("--pass-rate", m_passRate, "verdict: share of trials required within the limit (default 0.95)")
        ->check(CLI::Range(0.0, 1.0));
    command.add_option("--confidence", m_confidence, "verdict: confidence of the one-sided bound (default 0.95)")
        ->check(CLI::Range(0.5, 0.9999));
    command
        .add_option("--figure", m_figure,
                    "statistics and verdict on the TTFF booked by ticks (default) or timed on the wire")
        ->check([](const std::string& text) { return ParseTtffFigure(text) ? std::string() : "expected ticks or wire"; });
}

ReportOptions ReportSettings::Options() const
{
    ReportOptions options;
    if (!m_reference.empty())
        options.reference = PositionError::ParseReference(m_reference);
    if (m_passTtff > 0)
        options.criteria = VerdictCriteria{m_passTtff, m_passRate, m_confidence};
    if (!m_figure.empty())
        options.figure = ParseTtffFigure(m_figure);
    options.stationVersion = VANTREL_VERSION;
    return options;
}

void ReportSettings::AnchorReportPath()
{
    if (!m_reportPath.empty())
        m_reportPath = AbsoluteUtf8(m_reportPath);
}

int ReportSettings::Finish(const TtffReport& report, std::ostream& out) const
{
    for (const std::string& line : report.SummaryLines())
        out << line << '\n';
    out.flush();
    if (!m_reportPath.empty())
        TtffReportFile::Write(m_reportPath, report);
    const auto verdict = report.Verdict();
    return verdict ? (verdict->passed ? 0 : 1) : -1;
}

} // namespace vantrel
