#pragma once
// A TTFF report: the trials, the statistics per start type (and per
// station when several ran), the position errors, the verdict and the
// settings of the test, as JSON; and the records read back from a report.
#include "stats/PositionError.h"
#include "stats/TrialRecord.h"
#include "stats/TtffFigure.h"
#include "stats/TtffStatistics.h"
#include "stats/TtffVerdict.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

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
    TtffReport(std::vector<TrialRecord> records, ReportOptions options);

    const std::vector<TrialRecord>& Records() const { return m_records; }
    const ReportOptions& Options() const { return m_options; }
    TtffFigure Figure() const { return m_options.figure.value_or(TtffFigure::Ticks); }
    // The records with the figure chosen as their TTFF (ttff), as the
    // statistics, the verdict and the chart see them. Throws
    // std::runtime_error when a passed trial lacks the figure.
    std::vector<TrialRecord> JudgedRecords() const;
    std::vector<TtffSummary> PerStartType() const { return TtffStatistics::PerStartType(JudgedRecords()); }
    // One summary per station (model and port), in order of appearance.
    std::vector<TtffSummary> PerStation() const;
    TtffSummary Overall() const { return TtffStatistics::Summarise(JudgedRecords(), "all"); }
    // The error of each record's first fix; none without a reference or fix.
    std::optional<FixError> ErrorOf(const TrialRecord& record) const;
    std::vector<FixError> Errors(const std::vector<TrialRecord>& records) const;
    std::optional<TtffVerdict> Verdict() const;

    nlohmann::json ToJson() const;
    // The records and options of a report written by ToJson. Throws
    // std::runtime_error when the document is not one.
    static TtffReport FromJson(const nlohmann::json& document);

    // The statistics and the verdict as the lines the command prints; with
    // the wire's figure each line says so.
    std::vector<std::string> SummaryLines() const;

    static std::string StationOf(const TrialRecord& record) { return record.model + " " + record.port; }

private:
    std::vector<TrialRecord> m_records;
    ReportOptions m_options;
};
