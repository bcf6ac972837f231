/*
 * Holds one run in memory from Begin to End and mirrors it to the database and an optional capture
 * file. The run's row is written by Started, or failing that by the first AddTrial or by End,
 * which also judges the run and closes the capture. The private helpers take no lock themselves:
 * the public calls that use them already hold m_mutex.
 */
#include "station/RunLedger.h"

#include "platform/LocalTime.h"
#include "records/RunJudge.h"
#include "records/Uuid.h"

#include <ctime>
#include <system_error>

namespace vantrel {

namespace {

std::string LocalTimeNow()
{
    const std::tm local = LocalTime::Of(std::time(nullptr));
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Captures lie in a folder beside results.db, one file a run, named by it.
const char* const kCaptureFolder = "captures";

} // namespace

void RunLedger::SetDatabasePath(std::filesystem::path path)
{
    std::lock_guard lock(m_mutex);
    m_databasePath = std::move(path);
}

// Passes on the first error of a streak and swallows the rest; a call without an error rearms it.
// Failure, failure, success, failure gives text, nothing, nothing, text.
std::optional<std::string> RunLedger::Told(const std::optional<std::string>& error)
{
    if (!error) {
        m_problemTold = false;
        return std::nullopt;
    }
    if (m_problemTold)
        return std::nullopt;
    m_problemTold = true;
    return error;
}

// Called only from Begin, so a path set during a run takes effect with the next one. A failed open
// leaves m_database null, and writes are skipped until a later Begin tries again.
void RunLedger::EnsureDatabase(std::optional<std::string>& problem)
{
    if (m_database && m_openedPath == m_databasePath)
        return;
    m_database.reset();
    auto opened = ResultsDatabase::Open(m_databasePath.string());
    if (!opened) {
        problem = Told(opened.error);
        return;
    }
    m_database = std::move(*opened.value);
    m_openedPath = m_databasePath;
}

std::optional<std::string> RunLedger::Begin(TestRun run, TestPlan plan)
{
    // End locks m_mutex itself and the mutex is not recursive, so this must come before the lock
    // below.
    if (Open())
        End(RunOutcome::Aborted, "a new run began", "", "");
    std::lock_guard lock(m_mutex);
    run.runId = Uuid::NewV4();
    run.startedAt = LocalTimeNow();
    run.planName = plan.name;
    run.planVersion = plan.version;
    m_run = std::move(run);
    m_plan = std::move(plan);
    m_rowWritten = false;
    std::optional<std::string> problem;
    EnsureDatabase(problem);
    OpenCapture();
    return problem;
}

bool RunLedger::Open() const
{
    std::lock_guard lock(m_mutex);
    return m_run.has_value();
}

std::optional<std::string> RunLedger::WriteBegin()
{
    // Set before the write and even without a database, so the row is attempted at most once a
    // run.
    m_rowWritten = true;
    if (!m_database)
        return std::nullopt;
    return Told(m_database->BeginRun(*m_run));
}

std::optional<std::string> RunLedger::Started(const std::string& startType)
{
    std::lock_guard lock(m_mutex);
    if (!m_run)
        return std::nullopt;
    m_run->startType = startType;
    return m_rowWritten ? std::nullopt : WriteBegin();
}

std::optional<std::string> RunLedger::AddTrial(const TrialRecord& trial)
{
    std::lock_guard lock(m_mutex);
    if (!m_run)
        return std::nullopt;
    m_run->trials.push_back(trial);
    std::optional<std::string> problem = m_rowWritten ? std::nullopt : WriteBegin();
    if (m_database)
        problem = problem ? problem : Told(m_database->AddTrial(m_run->runId, trial));
    return problem;
}

void RunLedger::OpenCapture()
{
    if (!m_plan.keepCapture)
        return;
    const std::filesystem::path folder = m_databasePath.parent_path() / kCaptureFolder;
    // Not checked: if the folder cannot be made, the open below fails and the run goes on without
    // a capture.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Relative to the database's folder: for data/results.db and run id X the file is
    // data/captures/X.nmea, and the run stores captures/X.nmea.
    const std::string name = std::string(kCaptureFolder) + "/" + m_run->runId + ".nmea";
    m_capture.open(m_databasePath.parent_path() / name, std::ios::binary | std::ios::trunc);
    if (!m_capture)
        return;
    m_run->capturePath = name;
    // An engaged sum marks the capture as open; Capture and CloseCapture test it, not the stream.
    m_captureSum.emplace();
}

void RunLedger::Capture(std::string_view bytes)
{
    std::lock_guard lock(m_mutex);
    if (!m_captureSum || bytes.empty())
        return;
    m_capture.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    m_captureSum->Add(bytes);
}

void RunLedger::CloseCapture()
{
    if (!m_captureSum)
        return;
    m_capture.close();
    // A capture that could not be written whole is not vouched for by a sum.
    if (m_capture)
        m_run->captureSha256 = m_captureSum->Hex();
    m_captureSum.reset();
}

std::optional<RunLedger::Ended> RunLedger::End(std::optional<RunOutcome> forced, const std::string& reason,
                                               const std::string& firmware, const std::string& moduleId)
{
    std::lock_guard lock(m_mutex);
    if (!m_run)
        return std::nullopt;
    TestRun& run = *m_run;
    if (!firmware.empty())
        run.firmware = firmware;
    if (!moduleId.empty())
        run.moduleId = moduleId;
    run.endedAt = LocalTimeNow();
    // The figures are measured however the run ended; an error or a stop
    // decides its outcome all the same.
    RunJudge::Judge(run, m_plan);
    if (forced) {
        run.outcome = forced;
        run.marginal = false;
        run.reason = reason;
    }
    // Must precede EndRun, so that the run handed to the database already carries the checksum.
    CloseCapture();
    std::optional<std::string> problem = m_rowWritten ? std::nullopt : WriteBegin();
    if (m_database)
        problem = problem ? problem : Told(m_database->EndRun(run));
    // The reference points into m_run, so the run is moved out before the reset.
    Ended ended{std::move(run), problem};
    m_run.reset();
    return ended;
}

} // namespace vantrel
