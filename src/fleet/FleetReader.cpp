/*
 * Reads the line's state with fixed SELECT statements inside one transaction and turns the text
 * answers into a snapshot. Read opens the transaction and runs the clock, station and firmware
 * steps, which send their SQL through Rows and convert the cells with the small helpers above
 * them. The steps share the server session and the snapshot being filled, and the offline
 * threshold must be in that snapshot before the stations are judged. A refused query, an
 * unexpected column count or a malformed number is thrown as std::runtime_error, which Read turns
 * into the error of its result.
 */
#include "fleet/FleetReader.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace vantrel {

namespace {

using Value = std::optional<std::string>;

std::string TextOf(const Value& value)
{
    return value.value_or(std::string());
}

// The server's text of a number (bigint or double precision), read without
// the process's locale.
std::optional<double> NumberOf(const Value& value)
{
    if (!value)
        return std::nullopt;
    double number = 0;
    const char* end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, number);
    // The whole text has to be a number: "12.5" is read as 12.5, while "12.5 s" stops early and is
    // refused, as is an empty text.
    if (error != std::errc() || stop != end)
        throw std::runtime_error("the server answered \"" + *value + "\" where a number belongs");
    return number;
}

// NULL becomes 0 here, whereas NumberOf keeps it apart from zero, as the heartbeat age and the
// TTFF figures need.
int CountOf(const Value& value)
{
    return static_cast<int>(NumberOf(value).value_or(0));
}

// Today's finished runs per station counted as the yield views count them
// (a module is a serial number, a run without one a module of its own, and
// its first run is its earliest), beside each station's heartbeat and its
// newest failure. Stations that sent runs today without a heartbeat are
// listed too.
constexpr const char* kStations = R"sql(
WITH day AS (
  SELECT date_trunc('day', now() AT TIME ZONE 'UTC') AT TIME ZONE 'UTC' AS since
), today AS (
  SELECT r.station, r.outcome,
         row_number() OVER (PARTITION BY r.station,
                            CASE WHEN r.serial = '' THEN r.run_id::text ELSE r.serial END
                            ORDER BY r.started_at, r.run_id) = 1 AS first
  FROM vantrel.runs r, day
  WHERE r.started_at >= day.since AND r.started_at < day.since + interval '1 day' AND r.outcome IS NOT NULL
), counts AS (
  SELECT station, count(*) AS runs, count(*) FILTER (WHERE outcome = 'PASS') AS passed,
         count(*) FILTER (WHERE first) AS modules, count(*) FILTER (WHERE first AND outcome = 'PASS') AS first_pass
  FROM today GROUP BY station
), names AS (
  SELECT station FROM vantrel.stations UNION SELECT station FROM counts
)
SELECT n.station, extract(epoch FROM now() - s.heartbeat_at), coalesce(s.state, ''), coalesce(s.serial, ''),
       coalesce(c.runs, 0), coalesce(c.passed, 0), coalesce(c.modules, 0), coalesce(c.first_pass, 0),
       coalesce((SELECT f.reason FROM vantrel.runs f
                 WHERE f.station = n.station AND f.outcome IN ('FAIL', 'ERROR')
                 ORDER BY f.started_at DESC, f.run_id DESC LIMIT 1), '')
FROM names n LEFT JOIN vantrel.stations s USING (station) LEFT JOIN counts c USING (station)
ORDER BY n.station COLLATE "C"
)sql";

// ReadFirmwares picks these columns by position, so a change to their order or number must be made
// there too.
constexpr const char* kFirmwares =
    R"sql(SELECT label, runs, ttff_p50, ttff_p95 FROM vantrel.yield_by_firmware ORDER BY label COLLATE "C")sql";

} // namespace

DatabaseResult<FleetSnapshot> FleetReader::Read(FleetServer& server, double offlineAfterSeconds)
{
    FleetSnapshot snapshot;
    snapshot.offlineAfterSeconds = offlineAfterSeconds;
    try {
        // Within a PostgreSQL transaction now() stands still, so the day ReadClock reports is the
        // one kStations counts runs for, even when midnight passes between the two queries.
        Rows(server, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", 0);
        ReadClock(server, snapshot);
        ReadStations(server, snapshot);
        ReadFirmwares(server, snapshot);
        Rows(server, "COMMIT", 0);
    } catch (const std::runtime_error& error) {
        // The session is dropped by the caller; an open transaction goes with it.
        return {std::nullopt, error.what()};
    }
    return {std::move(snapshot), {}};
}

void FleetReader::ReadClock(FleetServer& server, FleetSnapshot& snapshot)
{
    const QueryRows clock = Rows(server, "SELECT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'), "
                                         "to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD')",
                                 2);
    // Checked before the first row is indexed, which an empty answer would not have.
    if (clock.rows.size() != 1)
        throw std::runtime_error("the server did not tell its time");
    snapshot.takenAt = TextOf(clock.rows[0][0]) + " UTC";
    snapshot.day = TextOf(clock.rows[0][1]);
}

void FleetReader::ReadStations(FleetServer& server, FleetSnapshot& snapshot)
{
    // The loop binds to the rows member of a temporary answer, which keeps the whole answer alive
    // until the loop ends. The indexes below follow the nine columns of the SELECT in kStations.
    for (const auto& row : Rows(server, kStations, 9).rows) {
        StationStatus s;
        s.station = TextOf(row[0]);
        s.heartbeatAgeSeconds = NumberOf(row[1]);
        if (s.heartbeatAgeSeconds && *s.heartbeatAgeSeconds < 0)
            s.heartbeatAgeSeconds = 0; // a heartbeat committed after this transaction began
        // A station without an age is Offline, and the threshold itself still counts as Online:
        // with 60 seconds, an age of 60 is Online and 60.5 Offline. NeverSeen is not set here but
        // in ExpectedStations::MarkIn.
        s.presence = s.heartbeatAgeSeconds && *s.heartbeatAgeSeconds <= snapshot.offlineAfterSeconds
                         ? StationStatus::Presence::Online
                         : StationStatus::Presence::Offline;
        s.state = TextOf(row[2]);
        s.serial = TextOf(row[3]);
        s.runsToday = CountOf(row[4]);
        s.passedToday = CountOf(row[5]);
        s.modulesToday = CountOf(row[6]);
        s.firstPassToday = CountOf(row[7]);
        s.lastFailureReason = TextOf(row[8]);
        snapshot.stations.push_back(std::move(s));
    }
}

void FleetReader::ReadFirmwares(FleetServer& server, FleetSnapshot& snapshot)
{
    for (const auto& row : Rows(server, kFirmwares, 4).rows) {
        FirmwareTtff f;
        f.firmware = TextOf(row[0]);
        f.runs = CountOf(row[1]);
        f.p50 = NumberOf(row[2]);
        f.p95 = NumberOf(row[3]);
        snapshot.firmwares.push_back(std::move(f));
    }
}

// Turns a failed query into an exception, so that the steps need no error checks of their own, and
// checks the row width their fixed indexes rely on. An answer without rows passes with any count,
// which is why BEGIN and COMMIT can ask for 0 columns.
QueryRows FleetReader::Rows(FleetServer& server, const char* sql, std::size_t columns)
{
    DatabaseResult<QueryRows> answer = server.Query(sql, {});
    if (!answer)
        throw std::runtime_error(answer.error);
    for (const auto& row : answer.value->rows)
        if (row.size() != columns)
            throw std::runtime_error("the server answered " + std::to_string(row.size()) + " columns where " +
                                     std::to_string(columns) + " belong: not the results schema this station knows");
    return std::move(*answer.value);
}

} // namespace vantrel
