#include "records/sqlite/ResultsSchema.h"

#include "records/ResultsDatabase.h"
#include "records/sqlite/SqliteError.h"
#include "records/sqlite/SqliteTransaction.h"

#include <array>
#include <string>

namespace vantrel {

namespace {

using Step = void (*)(SqliteConnection&);

} // namespace

void ResultsSchema::Prepare(SqliteConnection& connection)
{
    // Looked at before anything is written: the journal mode lives in the
    // file's header, and a refused file must stay as it was.
    CheckOwnership(connection);
    // Two stations that open a new file at once both make this change, and
    // SQLite refuses the second at once rather than wait for the first.
    if (connection.ValueWaitingForLock("PRAGMA journal_mode = WAL") != "wal")
        throw SqliteError(connection.Path() + ": cannot use write-ahead logging here");
    // A trial is on the disk, not only in the system's cache, once AddTrial
    // has returned: it survives a power cut too.
    connection.Execute("PRAGMA synchronous = FULL");
    connection.Execute("PRAGMA foreign_keys = ON");
    Upgrade(connection);
}

int ResultsSchema::VersionOf(SqliteConnection& connection)
{
    return std::stoi(connection.Value("PRAGMA user_version"));
}

void ResultsSchema::CheckOwnership(SqliteConnection& connection)
{
    // One snapshot for both looks: another station making the schema at
    // this moment commits its tables and its version together, and the two
    // looks must not fall on either side of that commit.
    SqliteTransaction snapshot(connection, SqliteTransaction::Kind::Read);
    const int version = VersionOf(connection);
    if (version > Newest())
        throw SqliteError(connection.Path() + ": made by a newer station (schema version " + std::to_string(version) +
                          "; this station knows up to " + std::to_string(Newest()) + ")");
    if (version == 0 && connection.Value("SELECT count(*) FROM sqlite_schema") != "0")
        throw SqliteError(connection.Path() + ": a database of another program, not a results database");
    snapshot.Commit();
}

void ResultsSchema::Upgrade(SqliteConnection& connection)
{
    static constexpr std::array<Step, 2> kSteps = {&ResultsSchema::Version1, &ResultsSchema::Version2};
    static_assert(kSteps.size() == ResultsDatabase::kSchemaVersion);

    // The write lock first, then the version again: another station on the
    // same file may have upgraded it meanwhile. Taking the lock also tells
    // at once of a file another program keeps locked.
    SqliteTransaction transaction(connection);
    for (int version = VersionOf(connection); version < Newest(); ++version) {
        kSteps[static_cast<std::size_t>(version)](connection);
        // A number of the program's own: PRAGMA takes no bound value.
        connection.Execute("PRAGMA user_version = " + std::to_string(version + 1));
    }
    transaction.Commit();
}

int ResultsSchema::Newest()
{
    return ResultsDatabase::kSchemaVersion;
}

void ResultsSchema::Version1(SqliteConnection& connection)
{
    // Texts are NOT NULL with '' for "not known", as TestRun holds them; a
    // NULL outcome is a run that never ended. The counts by system of a
    // trial are a JSON text (see RecordRows), as are the ports of a run.
    connection.Execute(R"sql(
CREATE TABLE runs (
  id INTEGER PRIMARY KEY,
  run_id TEXT NOT NULL UNIQUE,
  station TEXT NOT NULL,
  operator TEXT NOT NULL,
  serial TEXT NOT NULL,
  model TEXT NOT NULL,
  firmware TEXT NOT NULL,
  module_id TEXT NOT NULL,
  ports TEXT NOT NULL,
  start_type TEXT NOT NULL,
  talkers TEXT NOT NULL,
  plan_name TEXT NOT NULL,
  plan_version TEXT NOT NULL,
  started_at TEXT NOT NULL,
  ended_at TEXT NOT NULL,
  outcome TEXT CHECK (outcome IN ('PASS', 'FAIL', 'ERROR', 'ABORTED')),
  marginal INTEGER NOT NULL,
  reason TEXT NOT NULL,
  capture_path TEXT NOT NULL,
  capture_sha256 TEXT NOT NULL
);
CREATE INDEX runs_by_start ON runs (started_at);
CREATE INDEX runs_by_serial ON runs (serial, started_at);
CREATE TABLE limits (
  run INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  measurement TEXT NOT NULL,
  compare TEXT NOT NULL CHECK (compare IN ('AtMost', 'AtLeast', 'Within')),
  low REAL,
  high REAL,
  marginal_band REAL NOT NULL,
  unit TEXT NOT NULL,
  measured REAL,
  passed INTEGER NOT NULL,
  marginal INTEGER NOT NULL,
  PRIMARY KEY (run, position)
) WITHOUT ROWID;
CREATE TABLE trials (
  id INTEGER PRIMARY KEY,
  run INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
  trial INTEGER NOT NULL,
  start_type TEXT NOT NULL,
  model TEXT NOT NULL,
  port TEXT NOT NULL,
  passed INTEGER NOT NULL,
  ttff REAL,
  chip_report INTEGER NOT NULL,
  time_of_day TEXT NOT NULL,
  average_cn0 REAL,
  used_satellites INTEGER NOT NULL,
  fix_latitude REAL,
  fix_longitude REAL,
  fix_altitude REAL,
  systems TEXT NOT NULL,
  wire_ttff_ms REAL,
  no_fix_ms REAL,
  chip_ttff REAL,
  epochs INTEGER,
  checksum_errors INTEGER,
  module_id TEXT NOT NULL,
  firmware TEXT NOT NULL
);
CREATE INDEX trials_by_run ON trials (run);
)sql");
}

void ResultsSchema::Version2(SqliteConnection& connection)
{
    // The outbox: when the results server committed the run (UTC), NULL
    // while it waits. The runs of an older file all wait: a station given
    // a server sends what it tested before.
    connection.Execute(R"sql(
ALTER TABLE runs ADD COLUMN sent_at TEXT;
CREATE INDEX runs_unsent ON runs (id) WHERE sent_at IS NULL AND outcome IS NOT NULL;
)sql");
}

} // namespace vantrel
