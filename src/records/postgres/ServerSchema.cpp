/*
 * Brings the server's schema up to the version this program knows, and holds the SQL that does it.
 * Prepare opens a transaction, takes a lock, makes sure that the version table exists, reads the
 * version through VersionOf and runs the steps still due before it records the new version and
 * commits. A failure on the way returns early, and the transaction's destructor rolls the steps
 * back together. Version1 builds the roles, tables, policies and grants, and has YieldView write
 * the reporting views.
 */
#include "records/postgres/ServerSchema.h"

#include "records/postgres/PgTransaction.h"

#include <array>

namespace vantrel {

namespace {

using Step = std::string (*)();

// pg_advisory_xact_lock's key for preparing the schema: any constant that
// no other program of the database uses ("VANTREL" in ASCII).
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(24007650718434636)";

// Run on each Prepare, before the version is known, so both statements must accept a schema that
// is already there. They go in one text, which is why Prepare sends it through Script.
constexpr const char* kVersionTable =
    "CREATE SCHEMA IF NOT EXISTS vantrel;"
    // One row at most: its key can only be true.
    "CREATE TABLE IF NOT EXISTS vantrel.schema_version (version integer NOT NULL, "
    "one boolean PRIMARY KEY DEFAULT true CHECK (one));";

} // namespace

// Must equal the number of entries in Prepare's kSteps: the loop there uses each version below
// this one as an index. Adding a step means raising this number and the array's size together.
int ServerSchema::Newest()
{
    return 1;
}

// None means that the query failed and `failure` says why; version 0 is a real answer, meaning
// that no step has been recorded yet. Prepare depends on this difference to tell a new schema from
// an unreadable one.
std::optional<int> ServerSchema::VersionOf(PgConnection& connection, std::string& failure)
{
    const PgResult read = connection.Execute("SELECT version FROM vantrel.schema_version");
    if (!read.Ok()) {
        failure = read.Failure();
        return std::nullopt;
    }
    // The table has no row between its creation and the first recorded version, hence 0.
    return read.Rows() == 0 ? 0 : std::stoi(read.Value(0, 0).value_or("0"));
}

DatabaseResult<SchemaChange> ServerSchema::Prepare(PgConnection& connection)
{
    // The entry at index n takes the schema from version n to n + 1, so Version1 stands at index
    // 0. New steps go at the end; moving one would apply the wrong change to servers already
    // prepared.
    static const std::array<Step, 1> kSteps = {&ServerSchema::Version1};
    PgTransaction transaction(connection);
    if (!transaction.Begun())
        return {std::nullopt, transaction.Failure()};
    // The lock has to come first. Of two stations preparing at the same moment, the second waits
    // here until the first one's transaction ends, and then reads the version which that one
    // committed. Without it both could read 0 and run the same CREATE statements. The lock belongs
    // to the transaction, so commit or rollback releases it and no unlock is needed.
    for (const char* sql : {kSchemaLock, kVersionTable}) {
        const PgResult done = connection.Script(sql);
        if (!done.Ok())
            return {std::nullopt, done.Failure()};
    }
    std::string failure;
    // Read after the version table is made, because a SELECT from a missing table would fail and
    // abort the open transaction.
    const std::optional<int> found = VersionOf(connection, failure);
    if (!found)
        return {std::nullopt, failure};
    // A schema ahead of this program is left as it is: with version 2 on the server and 1 known
    // here, the return rolls back before a step has run.
    if (*found > Newest())
        return {std::nullopt, "the schema on the server is of a newer station (version " + std::to_string(*found) +
                                  "; this station knows up to " + std::to_string(Newest()) + ")"};
    SchemaChange change{*found, *found};
    // With 0 found, the loop runs kSteps[0] and ends with from 0 and to 1; with 1 found it runs
    // nothing. During a step `to` is still the version before it, so the error text adds 1.
    for (; change.to < Newest(); ++change.to) {
        const PgResult step = connection.Script(kSteps[static_cast<std::size_t>(change.to)]());
        if (!step.Ok())
            return {std::nullopt, "schema version " + std::to_string(change.to + 1) + ": " + step.Failure()};
    }
    // Recorded in the same transaction as the steps, so the number and the tables cannot disagree
    // after a failure. The first time this inserts the row; later the conflict on `one` turns it
    // into an update, which keeps the table at a single row.
    if (change.to != change.from) {
        const PgResult set = connection.Execute(
            "INSERT INTO vantrel.schema_version (version) VALUES ($1) "
            "ON CONFLICT (one) DO UPDATE SET version = EXCLUDED.version",
            {std::to_string(change.to)});
        if (!set.Ok())
            return {std::nullopt, set.Failure()};
    }
    // The change is reported only once the commit is confirmed; until then the steps can still be
    // undone.
    const PgResult commit = transaction.Commit();
    if (!commit.Ok())
        return {std::nullopt, commit.Failure()};
    return {change, {}};
}

// `label` is pasted into the SQL as an expression over runs aliased r, and `name` as an
// identifier, so both must be the program's own text. Runs are ranked per label and module, then
// counted; the percentiles come from passed trials in a separate query, so that the join with
// trials does not multiply the run counts. If serial A fails and then passes, and serial B passes,
// that is 3 runs, 2 passed, 2 modules and 1 first pass: a yield of 0.5. The cast avoids integer
// division, and the LEFT JOIN keeps groups without a passed trial, with NULL percentiles.
std::string ServerSchema::YieldView(const std::string& name, const std::string& label)
{
    // The meaning of YieldGroup (ResultsDatabase.h): a module is a serial
    // number, a run without one a module of its own; its first run is its
    // earliest in the group. Only finished runs are on the server.
    return "CREATE VIEW vantrel." + name + " AS\n"
           "WITH ranked AS (\n"
           "  SELECT " + label + " AS label, r.outcome, row_number() OVER (PARTITION BY " + label +
           ", r.serial, CASE WHEN r.serial = '' THEN r.run_id END ORDER BY r.started_at, r.run_id) = 1 AS first\n"
           "  FROM vantrel.runs r),\n"
           "counts AS (\n"
           "  SELECT label, count(*) AS runs, count(*) FILTER (WHERE outcome = 'PASS') AS passed_runs,\n"
           "    count(*) FILTER (WHERE first) AS modules,\n"
           "    count(*) FILTER (WHERE first AND outcome = 'PASS') AS first_pass_modules\n"
           "  FROM ranked GROUP BY label),\n"
           "ttffs AS (\n"
           "  SELECT " + label + " AS label,\n"
           "    percentile_cont(0.5) WITHIN GROUP (ORDER BY t.ttff_s) AS ttff_p50,\n"
           "    percentile_cont(0.95) WITHIN GROUP (ORDER BY t.ttff_s) AS ttff_p95\n"
           "  FROM vantrel.trials t JOIN vantrel.runs r ON r.run_id = t.run_id\n"
           "  WHERE t.result = 'PASS' AND t.ttff_s IS NOT NULL GROUP BY 1)\n"
           "SELECT c.label::text AS label, c.runs, c.passed_runs, c.modules, c.first_pass_modules,\n"
           "  CASE WHEN c.modules > 0 THEN c.first_pass_modules::double precision / c.modules ELSE 0 END\n"
           "    AS first_pass_yield,\n"
           "  t.ttff_p50, t.ttff_p95\n"
           "FROM counts c LEFT JOIN ttffs t ON t.label = c.label;\n";
}

// Uses plain CREATE for tables, policies and views, so it depends on Prepare running it once.
// Order matters: roles come before the policies and grants that name them, and runs before the
// tables that reference it. Stations get no direct grant on vantrel.stations and write to it
// through heartbeat, which runs with its owner's rights; it therefore compares session_user, the
// login, as current_user would be the owner there. When the row belongs to another login, the
// update's WHERE matches nothing, FOUND is false and the exception follows. A column added to a
// station's INSERT must also be added to its column grant.
std::string ServerSchema::Version1()
{
    // Roles are the cluster's: another database of it may have made them.
    std::string sql = R"sql(
DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'vantrel_station') THEN
    CREATE ROLE vantrel_station NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'vantrel_report') THEN
    CREATE ROLE vantrel_report NOLOGIN;
  END IF;
END
$$;

CREATE TABLE vantrel.stations (
  station text PRIMARY KEY,
  login name NOT NULL UNIQUE,
  state text NOT NULL DEFAULT '',
  serial text NOT NULL DEFAULT '',
  last_outcome text NOT NULL DEFAULT '',
  last_reason text NOT NULL DEFAULT '',
  heartbeat_at timestamptz
);

CREATE TABLE vantrel.runs (
  run_id uuid PRIMARY KEY,
  station text NOT NULL,
  operator text NOT NULL,
  serial text NOT NULL,
  model text NOT NULL,
  firmware text NOT NULL,
  module_id text NOT NULL,
  ports text NOT NULL,
  start_type text NOT NULL,
  talkers text NOT NULL,
  plan_name text NOT NULL,
  plan_version text NOT NULL,
  started_at timestamptz NOT NULL,
  ended_at timestamptz,
  outcome text CHECK (outcome IN ('PASS', 'FAIL', 'ERROR', 'ABORTED')),
  marginal boolean NOT NULL,
  reason text NOT NULL,
  capture_sha256 text NOT NULL,
  sent_by name NOT NULL DEFAULT current_user,
  received_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX runs_by_start ON vantrel.runs (started_at);
CREATE INDEX runs_by_serial ON vantrel.runs (serial, started_at);
CREATE INDEX runs_by_station ON vantrel.runs (station, started_at);

CREATE TABLE vantrel.limits (
  run_id uuid NOT NULL REFERENCES vantrel.runs (run_id),
  position integer NOT NULL,
  name text NOT NULL,
  measurement text NOT NULL,
  compare text NOT NULL CHECK (compare IN ('AtMost', 'AtLeast', 'Within')),
  low double precision,
  high double precision,
  marginal_band double precision NOT NULL,
  unit text NOT NULL,
  measured double precision,
  passed boolean NOT NULL,
  marginal boolean NOT NULL,
  sent_by name NOT NULL DEFAULT current_user,
  PRIMARY KEY (run_id, position)
);

-- trial: its place in the run, from 1. result: 'PASS' or 'FAIL' (timed
-- out); ttff_s: the booked TTFF in seconds, NULL for a timeout. systems:
-- the counts by system at the first fix, as JSON, as results.db keeps them.
CREATE TABLE vantrel.trials (
  run_id uuid NOT NULL REFERENCES vantrel.runs (run_id),
  trial integer NOT NULL,
  start_type text NOT NULL,
  model text NOT NULL,
  port text NOT NULL,
  result text NOT NULL CHECK (result IN ('PASS', 'FAIL')),
  ttff_s double precision,
  chip_report boolean NOT NULL,
  time_of_day timestamptz,
  average_cn0 double precision,
  used_satellites integer NOT NULL,
  fix_latitude double precision,
  fix_longitude double precision,
  fix_altitude double precision,
  systems text NOT NULL,
  wire_ttff_ms double precision,
  no_fix_ms double precision,
  chip_ttff_s double precision,
  epochs integer,
  checksum_errors integer,
  module_id text NOT NULL,
  firmware text NOT NULL,
  sent_by name NOT NULL DEFAULT current_user,
  PRIMARY KEY (run_id, trial)
);

-- A station writes rows of its own alone, and reads back no others.
ALTER TABLE vantrel.runs ENABLE ROW LEVEL SECURITY;
ALTER TABLE vantrel.limits ENABLE ROW LEVEL SECURITY;
ALTER TABLE vantrel.trials ENABLE ROW LEVEL SECURITY;
ALTER TABLE vantrel.stations ENABLE ROW LEVEL SECURITY;
CREATE POLICY station_sends ON vantrel.runs FOR INSERT TO vantrel_station
  WITH CHECK (sent_by = current_user);
CREATE POLICY station_reads_own ON vantrel.runs FOR SELECT TO vantrel_station
  USING (sent_by = current_user);
-- Limits and trials only of a run the same login sent.
CREATE POLICY station_sends ON vantrel.limits FOR INSERT TO vantrel_station
  WITH CHECK (sent_by = current_user AND EXISTS
    (SELECT FROM vantrel.runs r WHERE r.run_id = limits.run_id AND r.sent_by = current_user));
CREATE POLICY station_reads_own ON vantrel.limits FOR SELECT TO vantrel_station
  USING (sent_by = current_user);
CREATE POLICY station_sends ON vantrel.trials FOR INSERT TO vantrel_station
  WITH CHECK (sent_by = current_user AND EXISTS
    (SELECT FROM vantrel.runs r WHERE r.run_id = trials.run_id AND r.sent_by = current_user));
CREATE POLICY station_reads_own ON vantrel.trials FOR SELECT TO vantrel_station
  USING (sent_by = current_user);
CREATE POLICY report_reads ON vantrel.runs FOR SELECT TO vantrel_report USING (true);
CREATE POLICY report_reads ON vantrel.limits FOR SELECT TO vantrel_report USING (true);
CREATE POLICY report_reads ON vantrel.trials FOR SELECT TO vantrel_report USING (true);
CREATE POLICY report_reads ON vantrel.stations FOR SELECT TO vantrel_report USING (true);

-- The heartbeat: the first one of a login makes its station's row; later
-- ones update it, and a station row of another login is refused.
CREATE FUNCTION vantrel.heartbeat(station text, state text, serial text, last_outcome text, last_reason text)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $fn$
BEGIN
  INSERT INTO vantrel.stations AS s (station, login, state, serial, last_outcome, last_reason, heartbeat_at)
  VALUES ($1, session_user, $2, $3, $4, $5, now())
  ON CONFLICT ON CONSTRAINT stations_pkey DO UPDATE
    SET state = EXCLUDED.state, serial = EXCLUDED.serial, last_outcome = EXCLUDED.last_outcome,
        last_reason = EXCLUDED.last_reason, heartbeat_at = EXCLUDED.heartbeat_at
    WHERE s.login = session_user;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'station % belongs to another login', $1 USING ERRCODE = 'insufficient_privilege';
  END IF;
END
$fn$;
REVOKE ALL ON FUNCTION vantrel.heartbeat(text, text, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vantrel.heartbeat(text, text, text, text, text) TO vantrel_station;

-- No table of a station's own anywhere: not in public (PostgreSQL 15's
-- default already), not as a temporary one.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
DO $$
BEGIN
  EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
END
$$;

GRANT USAGE ON SCHEMA vantrel TO vantrel_station, vantrel_report;
-- sent_by and received_at are the server's to fill: no station names them.
GRANT SELECT, INSERT (run_id, station, operator, serial, model, firmware, module_id, ports, start_type, talkers,
  plan_name, plan_version, started_at, ended_at, outcome, marginal, reason, capture_sha256)
  ON vantrel.runs TO vantrel_station;
GRANT SELECT, INSERT (run_id, position, name, measurement, compare, low, high, marginal_band, unit, measured,
  passed, marginal) ON vantrel.limits TO vantrel_station;
GRANT SELECT, INSERT (run_id, trial, start_type, model, port, result, ttff_s, chip_report, time_of_day,
  average_cn0, used_satellites, fix_latitude, fix_longitude, fix_altitude, systems, wire_ttff_ms, no_fix_ms,
  chip_ttff_s, epochs, checksum_errors, module_id, firmware) ON vantrel.trials TO vantrel_station;
)sql";
    // The day is cut in UTC, so the groups do not shift with the reader's session time zone. A run
    // started at 01:30 in a zone two hours ahead counts to the day before.
    sql += YieldView("yield_by_day", "to_char(r.started_at AT TIME ZONE 'UTC', 'YYYY-MM-DD')");
    sql += YieldView("yield_by_station", "r.station");
    sql += YieldView("yield_by_firmware", "r.firmware");
    // The version is joined on only when there is one: plan "cold" with version "2" is labelled
    // "cold 2", and without a version just "cold", with no trailing space.
    sql += YieldView("yield_by_plan", "CASE WHEN r.plan_version = '' THEN r.plan_name "
                                      "ELSE r.plan_name || ' ' || r.plan_version END");
    // Has to stay after the views: ALL TABLES covers views as well, but just those that exist when
    // the grant runs. A table or view added by a later step needs a grant of its own. On the
    // tables with row security the report role also needs its report_reads policies, since the
    // grant alone would show it no rows.
    sql += "GRANT SELECT ON ALL TABLES IN SCHEMA vantrel TO vantrel_report;\n";
    return sql;
}

} // namespace vantrel
