#include "stats/TtffReport.h"

#include "stats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using nlohmann::json;

json Optional(const std::optional<double>& value)
{
    return value ? json(*value) : json(nullptr);
}

std::optional<double> OptionalNumber(const json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return found->get<double>();
}

json SummaryJson(const TtffSummary& s, const std::vector<FixError>& errors)
{
    return {{"label", s.label},
            {"trials", s.trials},
            {"passes", s.passes},
            {"timeouts", s.timeouts},
            {"success_rate", s.successRate},
            {"ttff_s",
             {{"min", Optional(s.min)},
              {"median", Optional(s.median)},
              {"mean", Optional(s.mean)},
              {"p95", Optional(s.p95)},
              {"max", Optional(s.max)},
              {"stddev", Optional(s.stddev)}}},
            {"fixes_with_error", errors.size()},
            {"cep50_m", Optional(PositionError::Cep(errors, 0.5))},
            {"cep95_m", Optional(PositionError::Cep(errors, 0.95))}};
}

json PositionJson(const std::optional<GeoPosition>& position)
{
    if (!position)
        return nullptr;
    return {{"lat_deg", position->latitude}, {"lon_deg", position->longitude}, {"alt_m", Optional(position->altitude)}};
}

std::optional<int> OptionalCount(const json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return found->get<int>();
}

json Optional(const std::optional<int>& value)
{
    return value ? json(*value) : json(nullptr);
}

std::optional<GeoPosition> PositionFrom(const json& value)
{
    if (value.is_null())
        return std::nullopt;
    return GeoPosition{value.at("lat_deg").get<double>(), value.at("lon_deg").get<double>(),
                       OptionalNumber(value, "alt_m")};
}

std::string Seconds(const std::optional<double>& value)
{
    return value ? NumberText::Fixed(*value, 1) + " s" : "-";
}

std::vector<TrialRecord> Where(const std::vector<TrialRecord>& records, const auto& keep)
{
    std::vector<TrialRecord> kept;
    std::copy_if(records.begin(), records.end(), std::back_inserter(kept), keep);
    return kept;
}

json SystemsJson(const std::vector<SystemCount>& systems)
{
    json out = json::array();
    for (const SystemCount& s : systems)
        out.push_back({{"system", std::string(1, s.system)},
                       {"in_view", s.inView},
                       {"used", s.used},
                       {"mean_cn0_dbhz", Optional(s.meanCn0)}});
    return out;
}

} // namespace

TtffReport::TtffReport(std::vector<TrialRecord> records, ReportOptions options)
    : m_records(std::move(records)), m_options(std::move(options))
{
}

std::vector<TrialRecord> TtffReport::JudgedRecords() const
{
    if (Figure() == TtffFigure::Ticks)
        return m_records;
    std::vector<TrialRecord> judged = m_records;
    for (TrialRecord& r : judged) {
        if (!r.passed)
            continue;
        if (!r.wireTtffMs) {
            throw std::runtime_error("trial " + std::to_string(r.trial) + " (" + r.startType + ", " + StationOf(r) +
                                     ") has no TTFF timed on the wire: choose --figure ticks");
        }
        // To the tenth of a millisecond that ttff.csv keeps, so that the
        // records of a test and the same records read back from its file
        // make the same statistics.
        r.ttff = std::round(*r.wireTtffMs * 10) / 10000;
    }
    return judged;
}

std::vector<TtffSummary> TtffReport::PerStation() const
{
    const std::vector<TrialRecord> records = JudgedRecords();
    std::vector<std::string> stations;
    for (const TrialRecord& record : records) {
        if (std::find(stations.begin(), stations.end(), StationOf(record)) == stations.end())
            stations.push_back(StationOf(record));
    }
    std::vector<TtffSummary> summaries;
    for (const std::string& station : stations) {
        summaries.push_back(TtffStatistics::Summarise(
            Where(records, [&](const TrialRecord& r) { return StationOf(r) == station; }), station));
    }
    return summaries;
}

std::optional<FixError> TtffReport::ErrorOf(const TrialRecord& record) const
{
    if (!m_options.reference || !record.passed || !record.firstFix)
        return std::nullopt;
    return PositionError::Between(*m_options.reference, *record.firstFix);
}

std::vector<FixError> TtffReport::Errors(const std::vector<TrialRecord>& records) const
{
    std::vector<FixError> errors;
    for (const TrialRecord& record : records) {
        if (const auto error = ErrorOf(record))
            errors.push_back(*error);
    }
    return errors;
}

std::optional<TtffVerdict> TtffReport::Verdict() const
{
    if (!m_options.criteria)
        return std::nullopt;
    return TtffVerdict::Evaluate(JudgedRecords(), *m_options.criteria);
}

nlohmann::json TtffReport::ToJson() const
{
    json trials = json::array();
    for (const TrialRecord& r : m_records) {
        const auto error = ErrorOf(r);
        trials.push_back({{"trial", r.trial},
                          {"start_type", r.startType},
                          {"model", r.model},
                          {"port", r.port},
                          {"result", r.passed ? "pass" : "timeout"},
                          {"ttff_s", Optional(r.ttff)},
                          {"chip_report", r.chipReport},
                          {"time", r.timeOfDay},
                          {"avg_cn0_dbhz", Optional(r.averageCn0)},
                          {"used_sats", r.usedSatellites},
                          {"first_fix", PositionJson(r.firstFix)},
                          {"error_2d_m", error ? json(error->horizontal) : json(nullptr)},
                          {"error_3d_m", error ? Optional(error->threeD) : json(nullptr)},
                          {"wire_ttff_ms", Optional(r.wireTtffMs)},
                          {"no_fix_ms", Optional(r.noFixMs)},
                          {"chip_ttff_s", Optional(r.chipTtff)},
                          {"epochs", Optional(r.epochs)},
                          {"checksum_errors", Optional(r.checksumErrors)}});
        if (!r.systems.empty())
            trials.back()["systems"] = SystemsJson(r.systems);
    }
    auto summaries = [this](const std::vector<TtffSummary>& list, auto belongs) {
        json out = json::array();
        for (const TtffSummary& s : list)
            out.push_back(SummaryJson(s, Errors(Where(m_records, [&](const TrialRecord& r) { return belongs(r, s); }))));
        return out;
    };
    json document = {
        {"station", {{"name", "vantrel"}, {"version", m_options.stationVersion}}},
        {"simulator", m_options.simulatorVersion.empty() ? json(nullptr) : json({{"version", m_options.simulatorVersion}})},
        {"settings", m_options.settings},
        {"figure", TtffFigureText(Figure())},
        {"stations", m_options.stations},
        {"reference", PositionJson(m_options.reference)},
        {"trials", trials},
        {"statistics",
         {{"per_start_type",
           summaries(PerStartType(), [](const TrialRecord& r, const TtffSummary& s) { return r.startType == s.label; })},
          {"per_station",
           summaries(PerStation(), [](const TrialRecord& r, const TtffSummary& s) { return StationOf(r) == s.label; })},
          {"overall", SummaryJson(Overall(), Errors(m_records))}}},
        {"verdict", nullptr},
    };
    if (const auto verdict = Verdict()) {
        document["verdict"] = {{"result", verdict->passed ? "PASS" : "FAIL"},
                               {"pass_ttff_s", verdict->criteria.passTtff},
                               {"pass_rate", verdict->criteria.passRate},
                               {"confidence", verdict->criteria.confidence},
                               {"trials", verdict->trials},
                               {"within", verdict->within},
                               {"lower_bound", verdict->lowerBound},
                               {"method", "one-sided Clopper-Pearson lower bound"},
                               {"text", verdict->Line()}};
    }
    return document;
}

TtffReport TtffReport::FromJson(const nlohmann::json& document)
{
    try {
        std::vector<TrialRecord> records;
        for (const json& t : document.at("trials")) {
            TrialRecord r;
            r.trial = t.at("trial").get<int>();
            r.startType = t.at("start_type").get<std::string>();
            r.model = t.at("model").get<std::string>();
            r.port = t.at("port").get<std::string>();
            r.passed = t.at("result").get<std::string>() == "pass";
            r.ttff = OptionalNumber(t, "ttff_s");
            r.chipReport = t.at("chip_report").get<bool>();
            r.timeOfDay = t.at("time").get<std::string>();
            r.averageCn0 = OptionalNumber(t, "avg_cn0_dbhz");
            r.usedSatellites = t.at("used_sats").get<int>();
            r.firstFix = PositionFrom(t.at("first_fix"));
            r.wireTtffMs = OptionalNumber(t, "wire_ttff_ms");
            r.noFixMs = OptionalNumber(t, "no_fix_ms");
            r.chipTtff = OptionalNumber(t, "chip_ttff_s");
            r.epochs = OptionalCount(t, "epochs");
            r.checksumErrors = OptionalCount(t, "checksum_errors");
            for (const json& s : t.value("systems", json::array())) {
                const std::string system = s.at("system").get<std::string>();
                if (system.size() != 1)
                    throw std::runtime_error("not a TTFF report: a system is named by one letter, not " + system);
                r.systems.push_back(
                    {system[0], s.at("in_view").get<int>(), s.at("used").get<int>(), OptionalNumber(s, "mean_cn0_dbhz")});
            }
            records.push_back(r);
        }
        ReportOptions options;
        options.reference = PositionFrom(document.value("reference", json(nullptr)));
        options.settings = document.value("settings", json::object());
        options.stations = document.value("stations", json::array());
        const std::string figure = document.value("figure", "ticks");
        options.figure = ParseTtffFigure(figure);
        if (!options.figure)
            throw std::runtime_error("not a TTFF report: the figure is neither ticks nor wire: " + figure);
        const json verdict = document.value("verdict", json(nullptr));
        if (!verdict.is_null()) {
            options.criteria = VerdictCriteria{verdict.at("pass_ttff_s").get<double>(),
                                               verdict.at("pass_rate").get<double>(),
                                               verdict.at("confidence").get<double>()};
        }
        const json station = document.value("station", json::object());
        options.stationVersion = station.value("version", "");
        const json simulator = document.value("simulator", json(nullptr));
        if (simulator.is_object())
            options.simulatorVersion = simulator.value("version", "");
        return TtffReport(std::move(records), std::move(options));
    } catch (const json::exception& error) {
        throw std::runtime_error(std::string("not a TTFF report: ") + error.what());
    }
}

std::vector<std::string> TtffReport::SummaryLines() const
{
    std::vector<std::string> lines;
    const std::string figure = Figure() == TtffFigure::Wire ? " (wire)" : "";
    auto add = [&](const TtffSummary& s, const std::vector<FixError>& errors) {
        std::string line = "statistics" + figure + ": " + s.label + ": trials " + std::to_string(s.trials) +
                           ", passes " + std::to_string(s.passes) + ", timeouts " + std::to_string(s.timeouts) + ", success " +
                           NumberText::Fixed(s.successRate * 100, 1) + "%, TTFF min " + Seconds(s.min) +
                           ", median " + Seconds(s.median) + ", mean " + Seconds(s.mean) + ", p95 " +
                           Seconds(s.p95) + ", max " + Seconds(s.max) + ", sd " + Seconds(s.stddev);
        if (m_options.reference) {
            const auto cep50 = PositionError::Cep(errors, 0.5);
            const auto cep95 = PositionError::Cep(errors, 0.95);
            line += cep50 ? ", CEP50 " + NumberText::Fixed(*cep50, 1) + " m, CEP95 " + NumberText::Fixed(*cep95, 1) +
                                " m over " + std::to_string(errors.size()) + " fixes"
                          : ", no fix positions";
        }
        lines.push_back(line);
    };
    for (const TtffSummary& s : PerStartType())
        add(s, Errors(Where(m_records, [&](const TrialRecord& r) { return r.startType == s.label; })));
    const auto stations = PerStation();
    if (stations.size() > 1) {
        for (const TtffSummary& s : stations)
            add(s, Errors(Where(m_records, [&](const TrialRecord& r) { return StationOf(r) == s.label; })));
        add(Overall(), Errors(m_records));
    }
    if (const auto verdict = Verdict())
        lines.push_back("verdict" + figure + ": " + verdict->Line());
    return lines;
}
