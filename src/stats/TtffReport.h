#pragma once
// A TTFF report: the trials, the statistics per start type (and per
// station when several ran), the position errors, the verdict and the
// settings of the test, as JSON; and the records read back from a report.
//
// The records come from a source that hands them over one at a time, as
// often as asked: a report on a file of a million trials reads the file
// again for each pass rather than holding it, and judges it from its
// TrialFigures.
#include "stats/PositionError.h"
#include "stats/TrialFigures.h"
#include "stats/TrialRecord.h"
#include "stats/TtffFigure.h"
#include "stats/TtffVerdict.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel {

struct ReportOptions {
    std::optional<GeoPosition> reference;
    std::optional<VerdictCriteria> criteria;
    // What the test was run with, kept as given ("start", "limit", ports...).
    nlohmann::json settings = nlohmann::json::object();
    std::string stationVersion;
    std::string simulatorVersion; // empty: not known
    // The stations of a test run side by side, one object each (name,
    // model, port, working directory, outcome); empty for one station.
    nlohmann::json stations = nlohmann::json::array();
    // The TTFF that the statistics, the verdict and the chart take; none
    // is ticks, or for a report read back the figure it was written with.
    std::optional<TtffFigure> figure;
};

class TtffReport {
public:
    using RecordVisitor = std::function<void(const TrialRecord&)>;
    // Calls the visitor with every record in order; may throw std::runtime_error.
    using RecordSource = std::function<void(const RecordVisitor&)>;

    TtffReport(std::vector<TrialRecord> records, ReportOptions options);
    TtffReport(RecordSource source, ReportOptions options);
    // The same records under other options.
    TtffReport WithOptions(ReportOptions options) const { return TtffReport(m_source, std::move(options)); }

    void ForEachRecord(const RecordVisitor& visit) const { m_source(visit); }
    // Every record at once: for reports small enough to hold.
    std::vector<TrialRecord> Records() const;
    const ReportOptions& Options() const { return m_options; }
    TtffFigure Figure() const { return m_options.figure.value_or(TtffFigure::Ticks); }
    // The records with the figure chosen as their TTFF (ttff), as the
    // statistics, the verdict and the chart see them. Throws
    // std::runtime_error when a passed trial lacks the figure.
    void ForEachJudged(const RecordVisitor& visit) const;
    // The judged figures, taken in one pass over the records when first asked
    // for (a report is used by one thread). Throws as ForEachJudged.
    const TrialFigures& Figures() const;
    std::vector<TrialGroup> PerStartType() const { return Figures().PerStartType(); }
    // One group per station (model and port), in order of appearance.
    std::vector<TrialGroup> PerStation() const { return Figures().PerStation(); }
    TrialGroup Overall() const { return Figures().Overall(); }
    // The error of each record's first fix; none without a reference or fix.
    std::optional<FixError> ErrorOf(const TrialRecord& record) const;
    std::optional<TtffVerdict> Verdict() const;

    nlohmann::json ToJson() const;
    // The same document as ToJson().dump(2) and a line end, with bytes that
    // are not UTF-8 replaced, written one trial at a time.
    void WriteJson(std::ostream& out) const;
    // The records and options of a report written by ToJson. Throws
    // std::runtime_error when the document is not one.
    static TtffReport FromJson(const nlohmann::json& document);

    // The statistics and the verdict as the lines the command prints; with
    // the wire's figure each line says so.
    std::vector<std::string> SummaryLines() const;

    static std::string StationOf(const TrialRecord& record) { return record.model + " " + record.port; }
    // The record's own fields as a report's "trials" hold them, without the
    // position error, which takes the report's reference.
    static nlohmann::json RecordJson(const TrialRecord& record);

private:
    nlohmann::json TrialJson(const TrialRecord& record) const;
    // The document without its trials (an empty array in their place).
    nlohmann::json Frame() const;

    RecordSource m_source;
    ReportOptions m_options;
    mutable std::optional<TrialFigures> m_figures;
};

} // namespace vantrel
