/*
 * Streams test runs out as CSV or JSON, one record per trial, without holding earlier runs. The
 * constructor already writes the CSV header or the opening bracket, Add may then be called for any
 * number of runs, and Finish comes once at the end; without it the JSON array stays open. Both
 * formats draw the run's fields from the same pair, kRunColumns and RunTexts. The stream is held
 * by reference and must outlive the object.
 */
#include "ResultsExport.h"

#include "stats/TrialCsv.h"
#include "stats/TtffReport.h"

#include <nlohmann/json.hpp>

#include <array>

namespace vantrel {

namespace {

using nlohmann::json;

// Names and values are matched by position alone, so a column added, moved or removed here needs
// the same change in RunTexts. A value left out at the end there would still compile and export as
// an empty text.
constexpr std::array<const char*, 19> kRunColumns = {
    "run_id",      "run_station", "run_operator",   "run_serial",  "run_model",   "run_firmware", "run_module_id",
    "run_ports",   "run_start_type", "run_talkers", "run_plan",    "run_plan_version", "run_started", "run_ended",
    "run_outcome", "run_marginal", "run_reason",    "run_capture", "run_capture_sha256"};

// The run's texts in kRunColumns' order; the ports joined by ';'.
std::array<std::string, kRunColumns.size()> RunTexts(const vantrel::TestRun& run)
{
    std::string ports;
    for (const std::string& port : run.ports)
        ports += (ports.empty() ? "" : ";") + port;
    const std::string outcome = run.outcome ? vantrel::OutcomeText(*run.outcome) : "UNFINISHED";
    return {run.runId,     run.station,         run.operatorName, run.serial,    run.model,    run.firmware,
            run.moduleId,  ports,               run.startType,    run.talkers,   run.planName, run.planVersion,
            run.startedAt, run.endedAt,         outcome,          run.marginal ? "1" : "0",    run.reason,
            run.capturePath, run.captureSha256};
}

} // namespace

ResultsExport::ResultsExport(std::ostream& out, Format format) : m_out(out), m_format(format)
{
    m_out << (m_format == Format::Csv ? CsvHeader() : "[");
}

std::string ResultsExport::CsvHeader()
{
    std::string header;
    // The comma after the last run column joins it to the trial's columns; CsvRunFields ends its
    // fields the same way.
    for (const char* column : kRunColumns)
        header += std::string(column) + ",";
    return header + TrialCsv::Header();
}

std::string ResultsExport::CsvRunFields(const vantrel::TestRun& run)
{
    std::string fields;
    for (const std::string& text : RunTexts(run))
        fields += TrialCsv::Quoted(text) + ",";
    return fields;
}

void ResultsExport::Add(const vantrel::TestRun& run)
{
    if (m_format == Format::Json)
        return AddJson(run);
    // The run's fields are the same for all its trials, so they are quoted once and repeated. A
    // run without trials writes no row.
    const std::string fields = CsvRunFields(run);
    for (const TrialRecord& trial : run.trials)
        m_out << fields << TrialCsv::Row(trial);
}

void ResultsExport::AddJson(const vantrel::TestRun& run)
{
    json fields = json::object();
    const auto texts = RunTexts(run);
    for (std::size_t i = 0; i < kRunColumns.size(); ++i)
        fields[kRunColumns[i]] = texts[i];
    // These two replace the joined text and the "1" or "0" that the loop has just stored, so they
    // must come after it.
    fields["run_ports"] = run.ports;
    fields["run_marginal"] = run.marginal;
    for (const TrialRecord& trial : run.trials) {
        json object = TtffReport::RecordJson(trial);
        // On a key that both hold, the run's value would replace the trial's.
        object.update(fields);
        // The separator goes before each object, so no comma is left after the last one; m_first
        // lasts across runs for that reason. The replace handler matters because dump() throws by
        // default on bytes that are not UTF-8.
        m_out << (m_first ? "\n" : ",\n") << object.dump(-1, ' ', false, json::error_handler_t::replace);
        m_first = false;
    }
}

void ResultsExport::Finish()
{
    // An export without a single trial ends up as "[]"; otherwise the bracket gets a line of its
    // own.
    if (m_format == Format::Json)
        m_out << (m_first ? "]\n" : "\n]\n");
}

} // namespace vantrel
