-- The results server's tables, views and roles as the fleet commands read
-- them, for tests and the demo until `vantrel-cli db init` makes the real
-- schema. Column names and meanings are those of the server's; only what
-- the fleet reads is here (no row-level security, no heartbeat function).
-- Loaded by a superuser into an empty database of a throw-away server.
\set ON_ERROR_STOP on
CREATE SCHEMA vantrel;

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
CREATE INDEX runs_by_station ON vantrel.runs (station, started_at);

CREATE TABLE vantrel.trials (
  run_id uuid NOT NULL REFERENCES vantrel.runs,
  trial int NOT NULL,
  start_type text NOT NULL DEFAULT '',
  result text NOT NULL,
  ttff_s double precision,
  PRIMARY KEY (run_id, trial)
);

-- Every finished run under each grouping: the label it is counted under,
-- and whether it is its module's first run there (a module is a serial
-- number; a run without one is a module of its own).
CREATE VIEW vantrel.run_groups AS
WITH labelled AS (
  SELECT 'station' AS grouping, r.station AS label, r.* FROM vantrel.runs r
  UNION ALL SELECT 'day', to_char(r.started_at AT TIME ZONE 'UTC', 'YYYY-MM-DD'), r.* FROM vantrel.runs r
  UNION ALL SELECT 'firmware', r.firmware, r.* FROM vantrel.runs r
  UNION ALL SELECT 'plan', r.plan_name || ' ' || r.plan_version, r.* FROM vantrel.runs r
)
SELECT l.grouping, l.label, l.run_id, l.outcome,
       row_number() OVER (PARTITION BY l.grouping, l.label,
                          CASE WHEN l.serial = '' THEN l.run_id::text ELSE l.serial END
                          ORDER BY l.started_at, l.run_id) = 1 AS first
FROM labelled l
WHERE l.outcome IS NOT NULL;

CREATE VIEW vantrel.yield_groups AS
SELECT g.grouping, g.label,
       count(*) AS runs,
       count(*) FILTER (WHERE g.outcome = 'PASS') AS passed_runs,
       count(*) FILTER (WHERE g.first) AS modules,
       count(*) FILTER (WHERE g.first AND g.outcome = 'PASS') AS first_pass_modules,
       coalesce(count(*) FILTER (WHERE g.first AND g.outcome = 'PASS')::double precision
                / nullif(count(*) FILTER (WHERE g.first), 0), 0) AS first_pass_yield,
       (SELECT percentile_cont(0.5) WITHIN GROUP (ORDER BY t.ttff_s)
          FROM vantrel.run_groups p JOIN vantrel.trials t USING (run_id)
         WHERE p.grouping = g.grouping AND p.label = g.label AND t.result = 'PASS' AND t.ttff_s IS NOT NULL) AS ttff_p50,
       (SELECT percentile_cont(0.95) WITHIN GROUP (ORDER BY t.ttff_s)
          FROM vantrel.run_groups p JOIN vantrel.trials t USING (run_id)
         WHERE p.grouping = g.grouping AND p.label = g.label AND t.result = 'PASS' AND t.ttff_s IS NOT NULL) AS ttff_p95
FROM vantrel.run_groups g
GROUP BY g.grouping, g.label;

CREATE VIEW vantrel.yield_by_day AS
  SELECT label, runs, passed_runs, modules, first_pass_modules, first_pass_yield, ttff_p50, ttff_p95
  FROM vantrel.yield_groups WHERE grouping = 'day';
CREATE VIEW vantrel.yield_by_station AS
  SELECT label, runs, passed_runs, modules, first_pass_modules, first_pass_yield, ttff_p50, ttff_p95
  FROM vantrel.yield_groups WHERE grouping = 'station';
CREATE VIEW vantrel.yield_by_firmware AS
  SELECT label, runs, passed_runs, modules, first_pass_modules, first_pass_yield, ttff_p50, ttff_p95
  FROM vantrel.yield_groups WHERE grouping = 'firmware';
CREATE VIEW vantrel.yield_by_plan AS
  SELECT label, runs, passed_runs, modules, first_pass_modules, first_pass_yield, ttff_p50, ttff_p95
  FROM vantrel.yield_groups WHERE grouping = 'plan';

-- The read-only role of reports: SELECT on every table and view, nothing
-- else. Logins are granted it.
CREATE ROLE vantrel_report NOLOGIN;
GRANT USAGE ON SCHEMA vantrel TO vantrel_report;
GRANT SELECT ON ALL TABLES IN SCHEMA vantrel TO vantrel_report;
