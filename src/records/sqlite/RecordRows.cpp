/*
 * Turns runs, limits and trials into bound statements, and result rows back into objects. A run
 * goes through InsertRun, then InsertTrial for its trials, then EndRun, whose outcome puts it in
 * the outbox that Unsent reads and MarkSent takes it out of. Reading has two stages: Runs and
 * RunsStartingWith fetch the run rows, and ReadDetails fills in one of them. Parameters count from
 * 1 and result columns from 0, tied to the SQL by position alone, so a changed column list needs
 * its Bind and Read code changed too. No transaction is opened here.
 */
#include "records/sqlite/RecordRows.h"

#include "records/StoredFields.h"

#include <array>

namespace vantrel {

namespace {

// The columns ReadRun takes, in its order; the last one counts the trials.
const std::string kRunColumns =
    "r.run_id, r.station, r.operator, r.serial, r.model, r.firmware, r.module_id, r.ports, r.start_type, "
    "r.talkers, r.plan_name, r.plan_version, r.started_at, r.ended_at, r.outcome, r.marginal, r.reason, "
    "r.capture_path, r.capture_sha256, (SELECT count(*) FROM trials t WHERE t.run = r.id)";

// Thirteen values are bound; the six columns that only EndRun can know get fixed ones. The NULL
// outcome marks the run unfinished and keeps it out of the outbox.
constexpr const char* kInsertRun =
    "INSERT INTO runs (run_id, station, operator, serial, model, firmware, module_id, ports, start_type, talkers, "
    "plan_name, plan_version, started_at, ended_at, outcome, marginal, reason, capture_path, capture_sha256) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, '', NULL, 0, '', '', '')";

// The SELECT turns the public run_id into the row id that trials refer to. An unknown run_id
// selects no row, so nothing is inserted and no error is raised; InsertTrial sees this from the
// change count.
constexpr const char* kInsertTrial =
    "INSERT INTO trials (run, trial, start_type, model, port, passed, ttff, chip_report, time_of_day, average_cn0, "
    "used_satellites, fix_latitude, fix_longitude, fix_altitude, systems, wire_ttff_ms, no_fix_ms, chip_ttff, "
    "epochs, checksum_errors, module_id, firmware) "
    "SELECT id, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22 "
    "FROM runs WHERE run_id = ?1";

// Trials come back in the order of their row ids, not of their trial numbers. An unknown run_id
// makes the subquery NULL, which equals nothing, so no rows result.
constexpr const char* kTrialColumns =
    "SELECT trial, start_type, model, port, passed, ttff, chip_report, time_of_day, average_cn0, used_satellites, "
    "fix_latitude, fix_longitude, fix_altitude, systems, wire_ttff_ms, no_fix_ms, chip_ttff, epochs, "
    "checksum_errors, module_id, firmware FROM trials WHERE run = (SELECT id FROM runs WHERE run_id = ?1) "
    "ORDER BY id";

// Firmware and module id are written again here, replacing what InsertRun stored. Station, serial,
// plan and start time stay as they were.
constexpr const char* kEndRun =
    "UPDATE runs SET outcome = ?2, marginal = ?3, reason = ?4, ended_at = ?5, capture_path = ?6, "
    "capture_sha256 = ?7, firmware = ?8, module_id = ?9 WHERE run_id = ?1";

constexpr const char* kDeleteLimits = "DELETE FROM limits WHERE run = (SELECT id FROM runs WHERE run_id = ?1)";

// Position is part of the primary key together with the run, so one run cannot hold two limits at
// the same position.
constexpr const char* kInsertLimit =
    "INSERT INTO limits (run, position, name, measurement, compare, low, high, marginal_band, unit, measured, "
    "passed, marginal) SELECT id, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12 FROM runs WHERE run_id = ?1";

constexpr const char* kLimitColumns =
    "SELECT name, measurement, compare, low, high, marginal_band, unit, measured, passed, marginal FROM limits "
    "WHERE run = (SELECT id FROM runs WHERE run_id = ?1) ORDER BY position";

// Every filter is a bound value; one not given is NULL and chooses all.
const std::string kRuns =
    "SELECT " + kRunColumns + " FROM runs r "
    "WHERE (?1 IS NULL OR r.serial = ?1) AND (?2 IS NULL OR r.station = ?2) AND (?3 IS NULL OR r.started_at >= ?3) "
    "AND (?4 IS NULL OR r.outcome = ?4 OR (?4 = 'UNFINISHED' AND r.outcome IS NULL)) "
    "ORDER BY r.started_at DESC, r.id DESC";

// Ids are of 0-9, a-f and '-', all below 'g': the ids that start with the
// prefix are those from it up to it followed by 'g', and the unique index
// finds them.
const std::string kRunsStartingWith =
    "SELECT " + kRunColumns + " FROM runs r WHERE r.run_id >= ?1 AND r.run_id < ?1 || 'g' "
    "ORDER BY r.run_id LIMIT 2";

// The outbox: a partial index (ResultsSchema's version 2) holds the
// finished runs that wait, so that these stay quick however many were sent.
constexpr const char* kUnsent =
    "SELECT run_id FROM runs WHERE sent_at IS NULL AND outcome IS NOT NULL ORDER BY id LIMIT ?1";
// The condition repeats that of the partial index runs_unsent. SQLite uses such an index only
// where the query's condition implies the index's own, so the two must change together.
constexpr const char* kUnsentCount = "SELECT count(*) FROM runs WHERE sent_at IS NULL AND outcome IS NOT NULL";
constexpr const char* kMarkSent =
    "UPDATE runs SET sent_at = strftime('%Y-%m-%dT%H:%M:%SZ', 'now') WHERE run_id = ?1";

} // namespace

// A run_id that is already stored breaks the UNIQUE constraint and the insert fails.
void RecordRows::InsertRun(SqliteConnection& db, const TestRun& run)
{
    auto insert = db.Prepared(kInsertRun);
    // Entry i goes to parameter i + 1: planVersion at 11 is bound as ?12. The null at 7 holds the
    // place of the ports, which are not a plain text and are bound as ?8 below; without it the
    // texts after it would each land one parameter too early.
    const std::array<const std::string*, 12> texts = {&run.runId,     &run.station,  &run.operatorName, &run.serial,
                                                      &run.model,     &run.firmware, &run.moduleId,     nullptr,
                                                      &run.startType, &run.talkers,  &run.planName,     &run.planVersion};
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i])
            insert->Bind(static_cast<int>(i) + 1, std::string_view(*texts[i]));
    insert->Bind(8, std::string_view(StoredFields::Ports(run.ports)));
    insert->Bind(13, std::string_view(run.startedAt));
    insert->Run();
}

bool RecordRows::InsertTrial(SqliteConnection& db, const std::string& runId, const TrialRecord& trial)
{
    auto insert = db.Prepared(kInsertTrial);
    insert->Bind(1, std::string_view(runId));
    BindTrial(*insert, trial);
    insert->Run();
    // The change count is 1 when the run was found and 0 when the SELECT gave no row.
    return db.Changes() == 1;
}

// Binds ?2 to ?22 and leaves ?1, the run's id, to the caller. Parameter n is read back by
// ReadTrial as column n - 2: the latitude is bound as ?12 and read from column 10.
void RecordRows::BindTrial(SqliteStatement& insert, const TrialRecord& t)
{
    insert.Bind(2, t.trial);
    insert.Bind(3, std::string_view(t.startType));
    insert.Bind(4, std::string_view(t.model));
    insert.Bind(5, std::string_view(t.port));
    insert.Bind(6, t.passed);
    insert.Bind(7, t.ttff);
    insert.Bind(8, t.chipReport);
    insert.Bind(9, std::string_view(t.timeOfDay));
    insert.Bind(10, t.averageCn0);
    insert.Bind(11, t.usedSatellites);
    if (t.firstFix) {
        insert.Bind(12, t.firstFix->latitude);
        insert.Bind(13, t.firstFix->longitude);
        insert.Bind(14, t.firstFix->altitude);
    } else {
        // Without a first fix all three columns are NULL together; ReadTrial relies on this and
        // looks at the latitude alone.
        insert.BindNull(12);
        insert.BindNull(13);
        insert.BindNull(14);
    }
    insert.Bind(15, std::string_view(StoredFields::Systems(t.systems)));
    insert.Bind(16, t.wireTtffMs);
    insert.Bind(17, t.noFixMs);
    insert.Bind(18, t.chipTtff);
    insert.Bind(19, t.epochs);
    insert.Bind(20, t.checksumErrors);
    insert.Bind(21, std::string_view(t.moduleId));
    insert.Bind(22, std::string_view(t.firmware));
}

TrialRecord RecordRows::ReadTrial(const SqliteStatement& row)
{
    TrialRecord t;
    t.trial = row.Int(0);
    t.startType = row.Text(1);
    t.model = row.Text(2);
    t.port = row.Text(3);
    t.passed = row.Flag(4);
    t.ttff = row.OptionalDouble(5);
    t.chipReport = row.Flag(6);
    t.timeOfDay = row.Text(7);
    t.averageCn0 = row.OptionalDouble(8);
    t.usedSatellites = row.Int(9);
    // A NULL latitude means that the trial had no fix. The altitude may be NULL beside a known
    // latitude and longitude, so it is read as optional.
    if (!row.IsNull(10))
        t.firstFix = GeoPosition{row.Double(10), row.Double(11), row.OptionalDouble(12)};
    t.systems = StoredFields::SystemsOf(row.Text(13));
    t.wireTtffMs = row.OptionalDouble(14);
    t.noFixMs = row.OptionalDouble(15);
    t.chipTtff = row.OptionalDouble(16);
    t.epochs = row.OptionalInt(17);
    t.checksumErrors = row.OptionalInt(18);
    t.moduleId = row.Text(19);
    t.firmware = row.Text(20);
    return t;
}

// The update, the delete and the inserts are separate statements. They take effect as one only
// inside a transaction that the caller has opened; otherwise a failure between them can leave a
// run ended without all its limits.
bool RecordRows::EndRun(SqliteConnection& db, const TestRun& run)
{
    {
        auto update = db.Prepared(kEndRun);
        update->Bind(1, std::string_view(run.runId));
        // A run without an outcome stores NULL, stays unfinished and so does not enter the outbox.
        update->Bind(2, run.outcome ? std::optional<std::string>(OutcomeText(*run.outcome)) : std::nullopt);
        update->Bind(3, run.marginal);
        update->Bind(4, std::string_view(run.reason));
        update->Bind(5, std::string_view(run.endedAt));
        update->Bind(6, std::string_view(run.capturePath));
        update->Bind(7, std::string_view(run.captureSha256));
        update->Bind(8, std::string_view(run.firmware));
        update->Bind(9, std::string_view(run.moduleId));
        update->Run();
        // Checked before the limits are touched: for an unknown id nothing has been changed when
        // false is returned.
        if (db.Changes() != 1)
            return false;
    }
    {
        // The limits of an earlier EndRun must go first, since the new ones start again at
        // position 0 and would collide with them on the primary key.
        auto remove = db.Prepared(kDeleteLimits);
        remove->Bind(1, std::string_view(run.runId));
        remove->Run();
    }
    auto insert = db.Prepared(kInsertLimit);
    for (std::size_t i = 0; i < run.limits.size(); ++i) {
        // SQLite takes new values only on a statement that has been reset since it last ran, and
        // this one is used again for each limit.
        insert->Reset();
        insert->Bind(1, std::string_view(run.runId));
        // The index in run.limits becomes the position, and ReadDetails sorts by it, so the limits
        // come back in the same order.
        insert->Bind(2, static_cast<int>(i));
        BindLimit(*insert, run.limits[i]);
        insert->Run();
    }
    return true;
}

// Binds ?3 to ?12; the caller binds the run and the position. Two different values are called
// marginal: limit.marginal is the number stored as marginal_band (?8), result.marginal the flag
// for this result (?12).
void RecordRows::BindLimit(SqliteStatement& insert, const LimitResult& result)
{
    const Limit& limit = result.limit;
    insert.Bind(3, std::string_view(limit.name));
    insert.Bind(4, std::string_view(limit.measurement));
    insert.Bind(5, std::string_view(StoredFields::Compare(limit.compare)));
    insert.Bind(6, limit.low);
    insert.Bind(7, limit.high);
    insert.Bind(8, limit.marginal);
    insert.Bind(9, std::string_view(limit.unit));
    insert.Bind(10, result.measured);
    insert.Bind(11, result.passed);
    insert.Bind(12, result.marginal);
}

// Column n holds what BindLimit bound as parameter n + 3, so the measured value bound as ?10 is
// column 7.
LimitResult RecordRows::ReadLimit(const SqliteStatement& row)
{
    LimitResult result;
    result.limit.name = row.Text(0);
    result.limit.measurement = row.Text(1);
    result.limit.compare = StoredFields::CompareOf(row.Text(2));
    result.limit.low = row.OptionalDouble(3);
    result.limit.high = row.OptionalDouble(4);
    result.limit.marginal = row.Double(5);
    result.limit.unit = row.Text(6);
    result.measured = row.OptionalDouble(7);
    result.passed = row.Flag(8);
    result.marginal = row.Flag(9);
    return result;
}

// The outcome UNFINISHED is no stored value but selects the rows whose outcome is NULL. The since
// filter includes its own moment and is compared as text, so it must be written in the same form
// as started_at. Runs with equal start times are ordered by row id, the higher first.
std::vector<StoredRun> RecordRows::Runs(SqliteConnection& db, const RunFilter& filter)
{
    auto query = db.Prepared(kRuns);
    query->Bind(1, filter.serial);
    query->Bind(2, filter.station);
    query->Bind(3, filter.since);
    query->Bind(4, filter.outcome);
    return ReadRuns(*query);
}

// For the prefix 3f the range runs from 3f up to, but not including, 3fg. Both 3f0 and 3fe9 lie
// inside it, while 40 lies outside.
std::vector<StoredRun> RecordRows::RunsStartingWith(SqliteConnection& db, const std::string& prefix)
{
    auto query = db.Prepared(kRunsStartingWith);
    query->Bind(1, std::string_view(prefix));
    return ReadRuns(*query);
}

// Expects a query with its values bound and kRunColumns as its columns. No match gives an empty
// list.
std::vector<StoredRun> RecordRows::ReadRuns(SqliteStatement& query)
{
    std::vector<StoredRun> runs;
    while (query.Step())
        runs.push_back(ReadRun(query));
    return runs;
}

StoredRun RecordRows::ReadRun(const SqliteStatement& row)
{
    StoredRun stored;
    TestRun& run = stored.run;
    // Here the index is the column itself, one lower than the parameter in InsertRun. The null at
    // 7 again keeps the place of the ports, and the list ends at 13 because the outcome in column
    // 14 may be NULL.
    const std::array<std::string*, 14> texts = {&run.runId,     &run.station,  &run.operatorName, &run.serial,
                                                &run.model,     &run.firmware, &run.moduleId,     nullptr,
                                                &run.startType, &run.talkers,  &run.planName,     &run.planVersion,
                                                &run.startedAt, &run.endedAt};
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i])
            *texts[i] = row.Text(static_cast<int>(i));
    run.ports = StoredFields::PortsOf(row.Text(7));
    if (!row.IsNull(14))
        run.outcome = OutcomeOfText(row.Text(14));
    run.marginal = row.Flag(15);
    run.reason = row.Text(16);
    run.capturePath = row.Text(17);
    run.captureSha256 = row.Text(18);
    stored.trialCount = row.Int(19);
    return stored;
}

// Appends to run.limits and run.trials without clearing them, so the run must come with both lists
// empty, as ReadRun leaves them; a second call would double the entries.
void RecordRows::ReadDetails(SqliteConnection& db, TestRun& run)
{
    {
        auto limits = db.Prepared(kLimitColumns);
        limits->Bind(1, std::string_view(run.runId));
        while (limits->Step())
            run.limits.push_back(ReadLimit(*limits));
    }
    auto trials = db.Prepared(kTrialColumns);
    trials->Bind(1, std::string_view(run.runId));
    while (trials->Step())
        run.trials.push_back(ReadTrial(*trials));
}

// Takes the runs with the lowest row ids first, at most `limit` of them. SQLite reads a negative
// LIMIT as no limit.
std::vector<std::string> RecordRows::Unsent(SqliteConnection& db, int limit)
{
    auto query = db.Prepared(kUnsent);
    query->Bind(1, limit);
    std::vector<std::string> ids;
    while (query->Step())
        ids.push_back(query->Text(0));
    return ids;
}

int RecordRows::UnsentCount(SqliteConnection& db)
{
    auto query = db.Prepared(kUnsentCount);
    return query->Step() ? query->Int(0) : 0;
}

// A run marked before is marked again with the present time and still gives true.
bool RecordRows::MarkSent(SqliteConnection& db, const std::string& runId)
{
    auto update = db.Prepared(kMarkSent);
    update->Bind(1, std::string_view(runId));
    update->Run();
    return db.Changes() == 1;
}

} // namespace vantrel
