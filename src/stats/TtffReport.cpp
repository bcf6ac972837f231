#include "stats/TtffReport.h"

#include "stats/NumberText.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace vantrel {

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

json SummaryJson(const TrialGroup& group)
{
    const TtffSummary& s = group.summary;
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
            {"fixes_with_error", group.fixesWithError},
            {"cep50_m", Optional(group.cep50)},
            {"cep95_m", Optional(group.cep95)}};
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

// Text that may be unknown: null when empty.
json Text(const std::string& text)
{
    return text.empty() ? json(nullptr) : json(text);
}

std::string TextFrom(const json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? std::string() : found->get<std::string>();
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

json SummariesJson(const std::vector<TrialGroup>& groups)
{
    json out = json::array();
    for (const TrialGroup& group : groups)
        out.push_back(SummaryJson(group));
    return out;
}

// The text dumped at the top level, moved in to an element of a top-level array.
std::string IndentedTwice(const std::string& text)
{
    std::string indented = "    ";
    for (const char c : text) {
        indented += c;
        if (c == '\n')
            indented += "    ";
    }
    return indented;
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
    : TtffReport(
          [held = std::make_shared<const std::vector<TrialRecord>>(std::move(records))](const RecordVisitor& visit) {
              for (const TrialRecord& record : *held)
                  visit(record);
          },
          std::move(options))
{
}

TtffReport::TtffReport(RecordSource source, ReportOptions options)
    : m_source(std::move(source)), m_options(std::move(options))
{
}

std::vector<TrialRecord> TtffReport::Records() const
{
    std::vector<TrialRecord> records;
    ForEachRecord([&](const TrialRecord& record) { records.push_back(record); });
    return records;
}

void TtffReport::ForEachJudged(const RecordVisitor& visit) const
{
    if (Figure() == TtffFigure::Ticks) {
        ForEachRecord(visit);
        return;
    }
    ForEachRecord([&](const TrialRecord& record) {
        if (!record.passed) {
            visit(record);
            return;
        }
        if (!record.wireTtffMs) {
            throw std::runtime_error("trial " + std::to_string(record.trial) + " (" + record.startType + ", " +
                                     StationOf(record) + ") has no TTFF timed on the wire: choose --figure ticks");
        }
        // To the tenth of a millisecond that ttff.csv keeps, so that the
        // records of a test and the same records read back from its file
        // make the same statistics.
        TrialRecord judged = record;
        judged.ttff = std::round(*record.wireTtffMs * 10) / 10000;
        visit(judged);
    });
}

const TrialFigures& TtffReport::Figures() const
{
    if (!m_figures) {
        TrialFigures figures;
        ForEachJudged([&](const TrialRecord& record) {
            const auto error = ErrorOf(record);
            figures.Add(record, StationOf(record), error ? std::optional<double>(error->horizontal) : std::nullopt);
        });
        m_figures = std::move(figures);
    }
    return *m_figures;
}

std::optional<FixError> TtffReport::ErrorOf(const TrialRecord& record) const
{
    if (!m_options.reference || !record.passed || !record.firstFix)
        return std::nullopt;
    return PositionError::Between(*m_options.reference, *record.firstFix);
}

std::optional<TtffVerdict> TtffReport::Verdict() const
{
    if (!m_options.criteria)
        return std::nullopt;
    const TrialFigures& figures = Figures();
    return TtffVerdict::Evaluate(static_cast<int>(figures.Trials()), figures.Within(m_options.criteria->passTtff),
                                 *m_options.criteria);
}

nlohmann::json TtffReport::TrialJson(const TrialRecord& r) const
{
    const auto error = ErrorOf(r);
    json trial = RecordJson(r);
    trial["error_2d_m"] = error ? json(error->horizontal) : json(nullptr);
    trial["error_3d_m"] = error ? Optional(error->threeD) : json(nullptr);
    return trial;
}

nlohmann::json TtffReport::RecordJson(const TrialRecord& r)
{
    json trial = {{"trial", r.trial},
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
                  {"wire_ttff_ms", Optional(r.wireTtffMs)},
                  {"no_fix_ms", Optional(r.noFixMs)},
                  {"chip_ttff_s", Optional(r.chipTtff)},
                  {"epochs", Optional(r.epochs)},
                  {"checksum_errors", Optional(r.checksumErrors)},
                  {"module_id", Text(r.moduleId)},
                  {"firmware", Text(r.firmware)},
                  {"ticks_behind_s", Optional(r.ticksBehindS)}};
    if (!r.systems.empty())
        trial["systems"] = SystemsJson(r.systems);
    return trial;
}

nlohmann::json TtffReport::Frame() const
{
    const TrialFigures& figures = Figures();
    json document = {
        {"station", {{"name", "vantrel"}, {"version", m_options.stationVersion}}},
        {"simulator", m_options.simulatorVersion.empty() ? json(nullptr) : json({{"version", m_options.simulatorVersion}})},
        {"settings", m_options.settings},
        {"figure", TtffFigureText(Figure())},
        {"stations", m_options.stations},
        {"reference", PositionJson(m_options.reference)},
        {"trials", json::array()},
        {"statistics",
         {{"per_start_type", SummariesJson(figures.PerStartType())},
          {"per_station", SummariesJson(figures.PerStation())},
          {"overall", SummaryJson(figures.Overall())}}},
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

nlohmann::json TtffReport::ToJson() const
{
    json document = Frame();
    json& trials = document["trials"];
    ForEachRecord([&](const TrialRecord& record) { trials.push_back(TrialJson(record)); });
    return document;
}

void TtffReport::WriteJson(std::ostream& out) const
{
    constexpr auto kReplace = json::error_handler_t::replace;
    const std::string frame = Frame().dump(2, ' ', false, kReplace);
    // Only the document's own keys sit two spaces in: this is its "trials".
    const std::string opening = "\n  \"trials\": [";
    const std::size_t at = frame.find(opening + "]") + opening.size();
    out << frame.substr(0, at);
    bool first = true;
    ForEachRecord([&](const TrialRecord& record) {
        out << (first ? "\n" : ",\n") << IndentedTwice(TrialJson(record).dump(2, ' ', false, kReplace));
        first = false;
    });
    out << (first ? "" : "\n  ") << frame.substr(at) << '\n';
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
            r.moduleId = TextFrom(t, "module_id");
            r.firmware = TextFrom(t, "firmware");
            r.ticksBehindS = OptionalNumber(t, "ticks_behind_s");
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
    auto add = [&](const TrialGroup& group) {
        const TtffSummary& s = group.summary;
        std::string line = "statistics" + figure + ": " + s.label + ": trials " + std::to_string(s.trials) +
                           ", passes " + std::to_string(s.passes) + ", timeouts " + std::to_string(s.timeouts) + ", success " +
                           NumberText::Fixed(s.successRate * 100, 1) + "%, TTFF min " + Seconds(s.min) +
                           ", median " + Seconds(s.median) + ", mean " + Seconds(s.mean) + ", p95 " +
                           Seconds(s.p95) + ", max " + Seconds(s.max) + ", sd " + Seconds(s.stddev);
        if (m_options.reference) {
            line += group.cep50 ? ", CEP50 " + NumberText::Fixed(*group.cep50, 1) + " m, CEP95 " +
                                      NumberText::Fixed(*group.cep95, 1) + " m over " +
                                      std::to_string(group.fixesWithError) + " fixes"
                                : ", no fix positions";
        }
        lines.push_back(line);
    };
    const TrialFigures& figures = Figures();
    for (const TrialGroup& group : figures.PerStartType())
        add(group);
    if (figures.Stations().size() > 1) {
        for (const TrialGroup& group : figures.PerStation())
            add(group);
        add(figures.Overall());
    }
    if (const auto verdict = Verdict())
        lines.push_back("verdict" + figure + ": " + verdict->Line());
    return lines;
}

} // namespace vantrel
