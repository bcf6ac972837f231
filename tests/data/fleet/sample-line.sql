-- A line of five benches for the fleet tests, its times relative to the
-- server's clock so that "today" (UTC) is today whenever the test runs:
--   bench-1  online, testing SN23-0412; today 4 runs of 3 modules, one
--            failed first and passed on its retest: first-pass 2 of 3
--   bench-2  offline (last heartbeat 10 minutes ago); today a pass, an
--            ERROR and an ABORTED run: first-pass 1 of 3; an older FAIL
--   bench-3  a station row without any heartbeat; only yesterday's FAIL,
--            whose reason is markup
--   bench-5  no station row at all, one run today without a serial
-- (bench-4 is expected in the tests' lists and never seen.)
\set ON_ERROR_STOP on
CREATE TEMPORARY TABLE clock AS
  SELECT date_trunc('day', now() AT TIME ZONE 'UTC') AT TIME ZONE 'UTC' AS day_start;

INSERT INTO vantrel.stations (station, login, state, serial, last_outcome, last_reason, heartbeat_at) VALUES
  ('bench-1', 'bench1', 'testing', 'SN23-0412', 'PASS', '', now() - interval '20 seconds'),
  ('bench-2', 'bench2', 'idle', '', 'ABORTED', 'stopped', now() - interval '10 minutes'),
  ('bench-3', 'bench3', '', '', '', '', NULL);

CREATE TEMPORARY TABLE sample_runs (n int, station text, serial text, firmware text, minutes int, outcome text, reason text);
INSERT INTO sample_runs VALUES
  (1, 'bench-1', 'SN-001', 'FW2.0', 60, 'PASS', ''),
  (2, 'bench-1', 'SN-002', 'FW2.0', 70, 'FAIL', 'TTFF p95 48.2 s > 45.0 s'),
  (3, 'bench-1', 'SN-002', 'FW2.0', 80, 'PASS', ''),
  (4, 'bench-1', 'SN-003', 'FW2.1', 90, 'PASS', ''),
  (5, 'bench-2', 'SN-010', 'FW2.1', 65, 'PASS', ''),
  (6, 'bench-2', 'SN-011', 'FW2.1', 75, 'ERROR', 'GPS port /dev/ttyUSB0 lost'),
  (7, 'bench-2', 'SN-013', 'FW2.1', 85, 'ABORTED', 'stopped by SIGINT'),
  (8, 'bench-2', 'SN-012', 'FW2.0', -120, 'FAIL', 'an older failure'),
  (9, 'bench-3', 'SN-020', 'FW2.0', -200, 'FAIL', '<script>alert("x")</script> & ''quoted'''),
  (10, 'bench-5', '', 'FW2.1', 95, 'PASS', '');

INSERT INTO vantrel.runs (run_id, station, operator, serial, model, firmware, module_id, ports, start_type, talkers,
                          plan_name, plan_version, started_at, ended_at, outcome, marginal, reason, capture_sha256)
SELECT ('00000000-0000-4000-8000-' || lpad(s.n::text, 12, '0'))::uuid, s.station, 'op', s.serial, 'RX10', s.firmware,
       '', 'ttyUSB0', 'Cold', 'gp', 'RX10 production', '3',
       c.day_start + s.minutes * interval '1 minute', c.day_start + (s.minutes + 2) * interval '1 minute',
       s.outcome, false, s.reason, ''
FROM sample_runs s, clock c;

-- Three trials a run; the failed ones' last trial timed out.
INSERT INTO vantrel.trials (run_id, trial, start_type, model, port, chip_report, used_satellites, systems,
                            module_id, firmware, result, ttff_s)
SELECT ('00000000-0000-4000-8000-' || lpad(s.n::text, 12, '0'))::uuid, t,
       'Cold', 'RX10', 'ttyUSB0', false, 9, '[]', '', s.firmware,
       CASE WHEN s.outcome <> 'PASS' AND t = 3 THEN 'FAIL' ELSE 'PASS' END,
       CASE WHEN s.outcome <> 'PASS' AND t = 3 THEN NULL
            ELSE (CASE s.firmware WHEN 'FW2.0' THEN 20 ELSE 30 END) + s.n + t END
FROM sample_runs s, generate_series(1, 3) t;
