// The record of the module tested: the test plan, the serial number, and
// the run from its beginning to its end, judged, told and kept.
#include "station/Station.h"

#include "platform/Account.h"
#include "records/RunJudge.h"
#include "records/SerialNumber.h"
#include "records/TestPlanFile.h"

namespace vantrel {

namespace {

// The ports a run of the model opens, by their names in the settings.
std::vector<std::string> PortsOf(const StationConfig& settings)
{
    const ModuleModel* model = ModuleModel::OfIndex(settings.model);
    std::vector<std::string> ports = {settings.portName[0].value_or("")};
    if (model && model->UsesMain())
        ports.push_back(settings.portName[1].value_or(""));
    if (model && model->UsesPair())
        ports.push_back(settings.portName[2].value_or(""));
    return ports;
}

std::string WithoutLevel(const std::string& line)
{
    for (const char* level : {"[FAIL:] ", "[FAIL] "}) {
        if (line.rfind(level, 0) == 0)
            return line.substr(std::string(level).size());
    }
    return line;
}

} // namespace

std::optional<std::string> Station::LoadPlan()
{
    const TestPlanLoad load = m_planFile ? TestPlanFile::Named(*m_planFile) : TestPlanFile::InFolder(".");
    if (!load.error.empty())
        return load.error;
    m_plan = load.plan.value_or(TestPlan{});
    return std::nullopt;
}

std::string Station::SetModuleSerial(const std::string& serial)
{
    std::string refusal = SerialNumber::Refusal(serial, m_plan);
    if (refusal.empty())
        m_serial = serial;
    return refusal;
}

void Station::BeginRecord()
{
    if (m_ledger.Open())
        EndRecord(RunOutcome::Aborted, "a new run began");
    {
        std::lock_guard lock(m_failureMutex);
        m_lastFailure.clear();
    }
    m_restartRefused = false;
    TestRun run;
    run.station = m_settings.stationName.empty() ? Account::HostName() : m_settings.stationName;
    run.operatorName = m_settings.operatorName.empty() ? Account::LoginName() : m_settings.operatorName;
    run.serial = m_serial;
    run.model = ModuleModel::NameOf(m_settings.model);
    run.ports = PortsOf(m_settings);
    run.talkers = m_settings.talkers.value_or("GP");
    const ModuleIdentity identity = Identity();
    run.firmware = identity.firmware;
    run.moduleId = identity.uniqueId;
    {
        std::lock_guard lock(m_beatMutex);
        m_beatSerial = run.serial;
    }
    TellStore(m_ledger.Begin(std::move(run), m_plan));
    NoteBeat();
    // Each module gives its own number: the next one is asked again.
    m_serial.clear();
}

void Station::AbortRecord(const std::string& reason)
{
    EndRecord(RunOutcome::Aborted, reason);
}

void Station::EndRecord(std::optional<RunOutcome> forced, const std::string& reason)
{
    const std::lock_guard ending(m_recordEndMutex);
    const ModuleIdentity identity = Identity();
    std::optional<RunLedger::Ended> ended = m_ledger.End(forced, reason, identity.firmware, identity.uniqueId);
    if (!ended)
        return;
    TellStore(ended->problem);
    {
        std::lock_guard lock(m_beatMutex);
        m_beatSerial.clear();
        m_lastOutcome = ended->run.outcome ? OutcomeText(*ended->run.outcome) : "";
        m_lastReason = ended->run.reason;
    }
    NoteBeat();
    if (m_sender)
        m_sender->Wake();
    const RunStatus status = RunJudge::StatusLine(ended->run);
    Status(status.level == RunStatus::Level::Pass ? StatusLine::Level::Pass : StatusLine::Level::Fail, status.text);
    const TestRun& run = ended->run;
    Publish([&](StationListener& l) { l.OnRunEnded(run); });
}

void Station::EndRecordInError()
{
    const std::string failure = WithoutLevel(LastFailure());
    EndRecord(RunOutcome::Error, failure.empty() ? "the run failed" : failure);
}

void Station::TellStore(const std::optional<std::string>& problem)
{
    if (!problem)
        return;
    // A note, not a failure: the test goes on without the database.
    Info("[INFO:] Results are not kept in the database: " + *problem);
    Publish([&](StationListener& l) { l.OnResultsProblem(*problem); });
}

std::string Station::LastFailure() const
{
    std::lock_guard lock(m_failureMutex);
    return m_lastFailure;
}

std::optional<std::string> Station::ResultsServerText() const
{
    std::optional<std::string> server = m_resultsServer ? m_resultsServer : m_settings.resultsServer;
    if (server && server->empty())
        server.reset();
    return server;
}

void Station::StartSender()
{
    const std::optional<std::string> server = ResultsServerText();
    if (m_sender || !server)
        return;
    if (const std::optional<std::string> refused = ResultsServer::Refusal(*server)) {
        Info("[INFO:] Results are not sent to the server: " + *refused);
        return;
    }
    {
        std::lock_guard lock(m_beatMutex);
        m_beatStation = m_settings.stationName.empty() ? Account::HostName() : m_settings.stationName;
    }
    // The working directory is the process's: the sender's thread must not
    // depend on where the owner's thread stands later.
    std::error_code unknown;
    const std::filesystem::path database = std::filesystem::absolute(m_ledger.DatabasePath(), unknown);
    m_sender = std::make_unique<ResultsSender>(database, *server,
                                               [this](const std::string& text) { Info("[INFO:] " + text); });
    NoteBeat();
    m_sender->Start();
}

void Station::StopSender()
{
    m_sender.reset();
}

void Station::NoteBeat()
{
    if (!m_sender)
        return;
    // The phase is read and handed on under the one lock: of two threads
    // that change it at once, the beat handed on last has the newest.
    std::lock_guard lock(m_beatMutex);
    StationBeat beat;
    beat.state = std::string(NameOf(m_phase));
    beat.station = m_beatStation;
    beat.serial = m_beatSerial;
    beat.lastOutcome = m_lastOutcome;
    beat.lastReason = m_lastReason;
    m_sender->Beat(std::move(beat));
}

} // namespace vantrel
