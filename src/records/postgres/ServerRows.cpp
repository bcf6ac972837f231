/*
 * Turns a finished run into INSERT statements whose SQL holds column names and numbered
 * placeholders, with the values beside them as optional text. Run makes one statement for the run
 * itself; Limits and Trials collect one value list per row and pass them to Chunked, which splits
 * them into statements of bounded size. The column order in the heads, the column counts and the
 * value lists must change together, since values are matched to columns by position alone.
 */
#include "records/postgres/ServerRows.h"

#include "records/StoredFields.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace vantrel {

namespace {

using Value = std::optional<std::string>;

constexpr const char* kRunHead =
    "INSERT INTO vantrel.runs (run_id, station, operator, serial, model, firmware, module_id, ports, start_type, "
    "talkers, plan_name, plan_version, started_at, ended_at, outcome, marginal, reason, capture_sha256) VALUES ";
// Must equal the number of names in kRunHead and of values in Run: Placeholders writes this many
// markers, and each needs its value.
constexpr std::size_t kRunColumns = 18;

constexpr const char* kLimitHead =
    "INSERT INTO vantrel.limits (run_id, position, name, measurement, compare, low, high, marginal_band, unit, "
    "measured, passed, marginal) VALUES ";
constexpr std::size_t kLimitColumns = 12;

constexpr const char* kTrialHead =
    "INSERT INTO vantrel.trials (run_id, trial, start_type, model, port, result, ttff_s, chip_report, "
    "time_of_day, average_cn0, used_satellites, fix_latitude, fix_longitude, fix_altitude, systems, "
    "wire_ttff_ms, no_fix_ms, chip_ttff_s, epochs, checksum_errors, module_id, firmware) VALUES ";
// A full statement binds 22 * 500 = 11000 values, well under the 65535 parameters that
// PostgreSQL's protocol can carry in one statement. Check this product when adding a column or
// raising kRowsPerStatement.
constexpr std::size_t kTrialColumns = 22;

// The shortest text that reads back as the same double.
std::string Number(double value)
{
    // The longest shortest-form double takes 24 characters, such as -2.2250738585072014e-308, so
    // the conversion cannot run out of room. to_chars writes no terminator, hence the string is
    // built from the range.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

Value Number(const std::optional<double>& value)
{
    return value ? Value(Number(*value)) : std::nullopt;
}

Value Whole(const std::optional<int>& value)
{
    return value ? Value(std::to_string(*value)) : std::nullopt;
}

std::string Truth(bool value)
{
    return value ? "true" : "false";
}

} // namespace

std::optional<std::string> ServerRows::Timestamp(const std::string& localTime)
{
    std::tm local{};
    char tail = 0;
    // The seventh conversion catches trailing text: "2024-05-01T10:00:00" yields 6 and is read on,
    // while the same text with a "Z" yields 7 and gives none. An empty text yields no conversions
    // and gives none too.
    if (std::sscanf(localTime.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &local.tm_year, &local.tm_mon, &local.tm_mday,
                    &local.tm_hour, &local.tm_min, &local.tm_sec, &tail) != 6)
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0, so 2024-05 becomes 124 and 4.
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // The zone's rules say whether summer time was in force.
    local.tm_isdst = -1;
    const std::time_t moment = std::mktime(&local);
    if (moment == static_cast<std::time_t>(-1))
        return std::nullopt;
    std::tm utc{};
    gmtime_r(&moment, &utc);
    char text[40];
    // The offset is a fixed +00 because the fields are already UTC: 10:00:00 in a zone two hours
    // ahead is sent as 08:00:00+00.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S+00", &utc);
    return std::string(text);
}

std::string ServerRows::Placeholders(std::size_t rows, std::size_t columns)
{
    std::string text;
    // The numbering runs on across rows, as the values are bound in one flat list: 2 rows of 3
    // columns give "($1, $2, $3), ($4, $5, $6)".
    std::size_t next = 1;
    for (std::size_t row = 0; row < rows; ++row) {
        text += row ? ", (" : "(";
        for (std::size_t column = 0; column < columns; ++column)
            text += (column ? ", $" : "$") + std::to_string(next++);
        text += ")";
    }
    return text;
}

std::vector<ServerRows::Insert> ServerRows::Chunked(const std::string& head, std::size_t columns,
                                                    const std::vector<PgConnection::Values>& rows)
{
    std::vector<Insert> inserts;
    // 1200 rows give statements of 500, 500 and 200 rows, each numbered from $1 again; no rows
    // give no statement.
    for (std::size_t first = 0; first < rows.size(); first += kRowsPerStatement) {
        const std::size_t count = std::min(kRowsPerStatement, rows.size() - first);
        Insert insert{head + Placeholders(count, columns), {}};
        for (std::size_t row = first; row < first + count; ++row)
            insert.values.insert(insert.values.end(), rows[row].begin(), rows[row].end());
        inserts.push_back(std::move(insert));
    }
    return inserts;
}

ServerRows::Insert ServerRows::Run(const TestRun& run)
{
    // A repeated run changes 0 rows instead of failing, which is how PostgresResultsServer::Insert
    // knows to skip the children.
    Insert insert{std::string(kRunHead) + Placeholders(1, kRunColumns) + " ON CONFLICT (run_id) DO NOTHING", {}};
    // An unreadable start time becomes NULL, which the NOT NULL column rejects with a class 23
    // state, so the run counts as refused. The end time and the outcome may be NULL.
    insert.values = {run.runId,
                     run.station,
                     run.operatorName,
                     run.serial,
                     run.model,
                     run.firmware,
                     run.moduleId,
                     StoredFields::Ports(run.ports),
                     run.startType,
                     run.talkers,
                     run.planName,
                     run.planVersion,
                     Timestamp(run.startedAt),
                     Timestamp(run.endedAt),
                     run.outcome ? Value(OutcomeText(*run.outcome)) : std::nullopt,
                     Truth(run.marginal),
                     run.reason,
                     run.captureSha256};
    return insert;
}

std::vector<ServerRows::Insert> ServerRows::Limits(const TestRun& run)
{
    std::vector<PgConnection::Values> rows;
    for (const LimitResult& result : run.limits) {
        const Limit& limit = result.limit;
        // The size is read before the row is added, so positions start at 1.
        rows.push_back({run.runId, std::to_string(rows.size() + 1), limit.name, limit.measurement,
                        StoredFields::Compare(limit.compare), Number(limit.low), Number(limit.high), Number(limit.marginal),
                        limit.unit, Number(result.measured), Truth(result.passed), Truth(result.marginal)});
    }
    return Chunked(kLimitHead, kLimitColumns, rows);
}

std::vector<ServerRows::Insert> ServerRows::Trials(const TestRun& run)
{
    std::vector<PgConnection::Values> rows;
    for (const TrialRecord& t : run.trials) {
        // Gives NULL for a trial without a first fix. Each callback has to return Value, so that
        // both branches share a type with nullopt; the altitude can be missing even when there is
        // a fix.
        const auto fix = [&](auto member) { return t.firstFix ? member(*t.firstFix) : std::nullopt; };
        rows.push_back({run.runId, std::to_string(rows.size() + 1), t.startType, t.model, t.port,
                        std::string(t.passed ? "PASS" : "FAIL"), Number(t.ttff), Truth(t.chipReport),
                        Timestamp(t.timeOfDay), Number(t.averageCn0), std::to_string(t.usedSatellites),
                        fix([](const GeoPosition& p) { return Value(Number(p.latitude)); }),
                        fix([](const GeoPosition& p) { return Value(Number(p.longitude)); }),
                        fix([](const GeoPosition& p) { return Number(p.altitude); }), StoredFields::Systems(t.systems),
                        Number(t.wireTtffMs), Number(t.noFixMs), Number(t.chipTtff), Whole(t.epochs),
                        Whole(t.checksumErrors), t.moduleId, t.firmware});
    }
    return Chunked(kTrialHead, kTrialColumns, rows);
}

} // namespace vantrel
