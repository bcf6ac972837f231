// The TTFF test: its start, the restart of the module, the 100 ms tick that
// times each trial, the record of every finished trial, and its end.
#include "station/Station.h"

#include "nmea/UsedSignal.h"
#include "platform/LocalTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

namespace vantrel {

namespace {

const char* const kTestStop = "[INFO] Test Stop!";

std::string Format(const char* format, auto... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A number outside the model list restarts the module as most models do.
ModuleModel::Restart RestartOf(const ModuleModel* model)
{
    return model ? model->restart : ModuleModel::Restart::NmeaOnGps;
}

// An acknowledgement comes at once or not at all; a module that sends none
// is restarted all the same, and its trial shows whether it lost its fix.
constexpr std::chrono::milliseconds kAckLimit{2000};
// An identity query is answered at once by a module that knows it.
constexpr std::chrono::milliseconds kIdentityLimit{1500};

bool HasSentenceStart(std::string_view received)
{
    return received.find('$') != std::string_view::npos;
}

// A restart as the raw pane shows what was sent: text as it is, a binary
// frame as its bytes in hex.
std::string Shown(const std::string& bytes)
{
    std::string line = bytes;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const bool text = std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (text)
        return line;
    std::string hex = "hex:";
    for (const char c : bytes)
        hex += Format(" %02X", static_cast<unsigned char>(c));
    return hex;
}

// The trial as timed on the wire, for the line after its pass line.
std::string WireLine(const TrialRecord& record)
{
    std::string line = Format("[INFO:] [%d T]", record.trial);
    if (!record.wireTtffMs)
        return line + "Wire TTFF not measured";
    line += Format("Wire TTFF %.3fs", *record.wireTtffMs / 1000);
    if (record.noFixMs)
        line += Format(", no fix after %.3fs", *record.noFixMs / 1000);
    line += Format(", %d epochs, %d checksum errors", record.epochs.value_or(0), record.checksumErrors.value_or(0));
    if (record.chipTtff)
        line += Format(", chip TTFF %.1fs", *record.chipTtff);
    return line;
}

std::string LocalTimeNow()
{
    const std::tm local = LocalTime::Of(std::time(nullptr));
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

} // namespace

void Station::StartTest(int startType, int timeLimit)
{
    const int resetMode = m_cycle.ChooseStartType(startType);
    if (!m_ledger.Open())
        BeginRecord();
    if (Identity().Empty())
        AskIdentity();
    TellStore(m_ledger.Started(m_cycle.StartTypeName()));
    if (RestartOf(Model()) != ModuleModel::Restart::Runner) {
        const std::string head = Format("$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,%d", resetMode);
        m_cycle.SetRestartCommand(AddNmeaChecksum(head));
    }
    m_testFailed = false;
    m_testing = true;
    EnterFrom({StationPhase::Reading}, StationPhase::Testing);
    try {
        SendRestart(timeLimit);
    } catch (...) {
        m_testing = false;
        EnterFrom({StationPhase::Testing}, StationPhase::Reading);
        m_ports[0].Close();
        throw;
    }
    m_cycle.Begin();
}

void Station::StopTest()
{
    m_wireClock.Finish();
    RunnerBackToJob();
    m_cycle.End();
    const bool was = m_testing.exchange(false);
    EnterFrom({StationPhase::Testing}, StationPhase::Reading);
    InfoLine(kTestStop);
    if (was)
        Publish([](StationListener& l) { l.OnTestEnded(TestOutcome::Stopped); });
    EndRecord(RunOutcome::Aborted, "Stop");
}

void Station::EndTestWithRun()
{
    // As on a lost port: no trial of this run can end but at its limit, and
    // no restart may go to the ports about to close. The runner is ended
    // with the run, not sent back to its job.
    if (!m_testing.exchange(false))
        return;
    m_wireClock.Finish();
    m_cycle.End();
    Publish([](StationListener& l) { l.OnTestEnded(TestOutcome::Stopped); });
    InfoLine(kTestStop);
}

void Station::RunnerBackToJob()
{
    // The runner goes back to the job's own mode between tests.
    if (RestartOf(Model()) == ModuleModel::Restart::Runner) {
        StopRunner();
        StartRunner(m_runSettings.jobId);
    }
}

bool Station::SendRestart(int timeLimit)
{
    Publish([](StationListener& l) { l.OnRestarting(); });
    const ModuleModel::Restart route = RestartOf(Model());
    if (route == ModuleModel::Restart::Runner) {
        static const char* const kModes[] = {"Warm_Starts", "Cold_Starts", "Hot_Starts"};
        const int startType = m_cycle.StartTypePosition();
        if (startType < 0 || startType > 2)
            return true;
        StopRunner();
        ArmWireClock();
        if (!StartRunner(kModes[startType])) {
            m_wireClock.Finish();
            Fail("[FAIL:] Module Restart fail!Please check.");
            return false;
        }
        m_wireClock.RestartedAt(std::chrono::steady_clock::now());
        return true;
    }
    if (route == ModuleModel::Restart::AtResetThenNmea) {
        const std::string reset = m_cycle.StartTypePosition() == 0 ? "AT+CGPSRST=1" : "AT+CGPSRST=0";
        if (!m_ports[1].SendAndExpect(reset, "OK", 5)) {
            Fail("[FAIL:] module Reset fail!Please check.");
            return false;
        }
        const std::string raw = "[INFO:] " + reset + " Cold start!";
        Publish([&](StationListener& l) { l.OnSent(raw); });
    }
    if (route == ModuleModel::Restart::ChosenProtocol && m_runSettings.Protocol().id != RestartProtocol::Id::Sirf)
        return SendProtocolRestart(m_runSettings.Protocol(), timeLimit);
    const std::string& restart = m_cycle.RestartCommand();
    ArmWireClock();
    if (!m_ports[0].SendAndExpect(restart, "$", timeLimit)) {
        m_wireClock.Finish();
        Fail("[FAIL:] Connect module timeout!please check.");
        InfoLine("[FAIL] Connect timeout!please check.");
        return false;
    }
    // The restart took effect once its last byte was on the line; the reply
    // read after that is already part of the trial.
    if (const auto written = m_ports[0].LastWriteEnd())
        m_wireClock.RestartedAt(*written);
    const std::string raw = "[==INFO==] " + restart;
    Publish([&](StationListener& l) { l.OnSent(raw); });
    return true;
}

bool Station::SendProtocolRestart(const RestartProtocol& protocol, int timeLimit)
{
    // A position outside the list sends nothing, as for the runner.
    const int position = m_cycle.StartTypePosition();
    if (position < 0 || position > static_cast<int>(StartType::Hot))
        return true;
    const auto type = static_cast<StartType>(position);
    const std::optional<std::string> command = protocol.Command(type, m_runSettings.restartTexts);
    if (!command) {
        Fail("[FAIL:] " + std::string(protocol.name) + " has no " + m_cycle.StartTypeName() + " command; please set one.");
        return false;
    }
    ArmWireClock();
    // An acknowledged restart waits for its answer; the others, as SiRF's,
    // for the module's next sentence.
    const bool acknowledged = protocol.ack != nullptr;
    const auto answered = [&](std::string_view in) {
        return acknowledged ? protocol.AckResult(in, type).has_value() : HasSentenceStart(in);
    };
    std::string received;
    const bool heard =
        m_ports[0].SendAndAwait(*command, answered, acknowledged ? kAckLimit : std::chrono::seconds(timeLimit), received);
    if (const auto written = m_ports[0].LastWriteEnd())
        m_wireClock.RestartedAt(*written);
    if (const std::optional<int> result = protocol.AckResult(received, type); result && *result != 0) {
        m_wireClock.Finish();
        m_restartRefused = true;
        Fail("[FAIL:] Module Restart fail!Please check.");
        Info(Format("[INFO:] The module refused the restart: %s result %d.", protocol.ack, *result));
        return false;
    }
    if (acknowledged && !heard)
        Info("[INFO:] The module did not acknowledge the restart.");
    if (!heard && !HasSentenceStart(received) &&
        !m_ports[0].SendAndAwait({}, HasSentenceStart, std::chrono::seconds(timeLimit), received)) {
        m_wireClock.Finish();
        Fail("[FAIL:] Connect module timeout!please check.");
        InfoLine("[FAIL] Connect timeout!please check.");
        return false;
    }
    const std::string raw = "[==INFO==] " + Shown(*command);
    Publish([&](StationListener& l) { l.OnSent(raw); });
    return true;
}

void Station::AskIdentity()
{
    const ModuleModel* model = ModuleModel::OfIndex(m_runSettings.model);
    if (!model || !model->ChoosesProtocol())
        return;
    const RestartProtocol& protocol = m_runSettings.Protocol();
    ModuleIdentity identity;
    for (const std::string& query : protocol.IdentityQueries()) {
        std::string received;
        const auto answered = [&](std::string_view in) { return !ModuleIdentity::Read(protocol.id, in).Empty(); };
        // A module that does not answer is no failure: its records say nothing of it.
        m_ports[0].SendAndAwait(query, answered, kIdentityLimit, received);
        identity.Merge(ModuleIdentity::Read(protocol.id, received));
    }
    if (identity.Empty())
        return;
    {
        std::lock_guard lock(m_identityMutex);
        m_identity = identity;
        // Each run asks again; the status pane tells a module once.
        if (identity == m_identityTold)
            return;
        m_identityTold = identity;
    }
    Info("[INFO:] " + identity.Text());
}

ModuleIdentity Station::Identity() const
{
    std::lock_guard lock(m_identityMutex);
    return m_identity;
}

void Station::ArmWireClock()
{
    const ModuleModel* model = Model();
    m_wireClock.Arm(model && model->chipReportDecidesFix, m_allTalkers ? Talkers::All : Talkers::Gp,
                    FixQualities::OfBits(m_fixQualityBits));
}

void Station::Tick(int timeLimit, int testTimes)
{
    if (!m_testing)
        return;
    if (m_run.PortLost()) {
        // The module has vanished: no trial could end but at its limit.
        EndTest(TestOutcome::Failed);
        InfoLine(kTestStop);
        return;
    }
    const std::optional<float> chipTtff = m_chipFix ? std::optional<float>(m_chipTtff) : std::nullopt;
    const TtffCycle::Step step = m_cycle.Tick(m_fixed, chipTtff, timeLimit);
    if (step.testingSeconds)
        InfoLine(Format("[INFO:] [Testing TTFF: %.1f s]", *step.testingSeconds));
    if (step.verdict == TtffCycle::Verdict::TimedOut)
        TrialTimedOut();
    else if (step.verdict == TtffCycle::Verdict::Passed)
        TrialPassed();
    else
        return;
    RestartForNextTrial(timeLimit, testTimes);
}

void Station::TrialTimedOut()
{
    const int trial = m_cycle.TimedOut();
    Fail(Format("[FAIL:] [%d T]%s TTFF test timeout!", trial, m_cycle.StartTypeName().c_str()));
    const TrialRecord& record = RecordTrial(false);
    TellTicksBehind(record);
    const TrialTotals totals{trial, false, 0, 0};
    Publish([&](StationListener& l) { l.OnTrial(record, totals); });
}

void Station::TrialPassed()
{
    const TtffCycle::Pass pass = m_cycle.Passed();
    const double ttff = static_cast<double>(pass.ttff);
    const TrialTotals totals{pass.trial, true, ttff, pass.average};
    Status(StatusLine::Level::Pass,
           Format("[PASS:] [%d T]TTFF  %.1fs, AVG TTFF: %.1fs", pass.trial, ttff, pass.average));
    const TrialRecord& record = RecordTrial(true);
    TellTicksBehind(record);
    Publish([&](StationListener& l) { l.OnTrial(record, totals); });
    Info(WireLine(record));
}

void Station::TellTicksBehind(const TrialRecord& record)
{
    // The booked figure counts handled ticks, as it must; that a stall cost
    // it seconds is not to go unsaid.
    constexpr double kTold = 1.0;
    if (record.ticksBehindS.value_or(0) < kTold)
        return;
    const std::string wire = record.wireTtffMs ? Format("%.3fs", *record.wireTtffMs / 1000) : "not measured";
    Info(Format("[INFO:] [%d T]ticks fell behind by %.1fs; the wire TTFF is %s", record.trial, *record.ticksBehindS,
                wire.c_str()));
}

void Station::RestartForNextTrial(int timeLimit, int testTimes)
{
    if (!m_cycle.MoreTrials(testTimes)) {
        EndTest(m_testFailed ? TestOutcome::Failed : TestOutcome::Passed);
        return;
    }
    SendRestart(timeLimit);
    InfoLine("[INFO:] Send Restart command.");
    m_cycle.AwaitFixLoss();
}

void Station::EndTest(TestOutcome outcome)
{
    m_wireClock.Finish();
    m_cycle.End();
    m_testing = false;
    RunnerBackToJob();
    EnterFrom({StationPhase::Testing}, StationPhase::Reading);
    Publish([outcome](StationListener& l) { l.OnTestEnded(outcome); });
    if (m_run.PortLost())
        EndRecordInError();
    else if (m_restartRefused)
        EndRecord(RunOutcome::Error, "the module refused the restart");
    else if (const std::string lost = LostResults(); !lost.empty())
        EndRecord(RunOutcome::Error, lost);
    else
        EndRecord(std::nullopt, "");
}

std::string Station::LostResults() const
{
    // Results that only memory holds are lost with the station.
    if (!m_cycle.FileWritten())
        return "ttff.csv could not be written";
    if (m_logRefused)
        return "log.txt could not be written";
    return std::string();
}

// ---- the trial records -----------------------------------------------------------

void Station::NoteFirstFix(const ReceiverState& state)
{
    if (!state.latitudeDeg || !state.longitudeDeg)
        return;
    std::lock_guard lock(m_firstFixMutex);
    if (!m_firstFix.position)
        m_firstFix.position = GeoPosition{*state.latitudeDeg, *state.longitudeDeg, state.altitudeM};
}

void Station::NoteFixSignal(const ReceiverState& state)
{
    // The last GSV message of the first fixed epoch: the receiver's channels
    // now hold that epoch's satellites and which of them the fix used.
    if (state.gsvNumber != state.gsvTotal)
        return;
    {
        std::lock_guard lock(m_firstFixMutex);
        if (!m_firstFix.position || m_firstFix.signalNoted)
            return;
    }
    // Every system's talkers: the used satellites of every system count.
    const UsedSignal signal = state.sky.empty() ? UsedSignal::Of(state.channels) : UsedSignal::Of(state.sky);
    std::vector<SystemCount> systems;
    for (const ConstellationCounts& counts : state.constellations)
        systems.push_back({counts.system, counts.inView, counts.used, counts.meanCn0});
    {
        std::lock_guard lock(m_firstFixMutex);
        m_firstFix.usedSatellites = signal.satellites;
        m_firstFix.averageCn0 = signal.averageCn0;
        m_firstFix.systems = std::move(systems);
        m_firstFix.signalNoted = true;
    }
    m_fixNoted.notify_all();
}

void Station::ForgetFirstFix()
{
    std::lock_guard lock(m_firstFixMutex);
    m_firstFix = FixNote{};
}

Station::FixNote Station::FirstFixNote()
{
    // The worker finishes an epoch within milliseconds of its GGA; a module
    // that sends no GSV leaves the signal unnoted and costs this wait once.
    constexpr auto kEpochEnd = std::chrono::milliseconds(250);
    std::unique_lock lock(m_firstFixMutex);
    m_fixNoted.wait_for(lock, kEpochEnd, [this] { return !m_firstFix.position || m_firstFix.signalNoted; });
    return m_firstFix;
}

const TrialRecord& Station::RecordTrial(bool passed)
{
    TrialRecord record;
    record.trial = m_cycle.TrialNumber();
    record.startType = m_cycle.StartTypeName();
    record.model = ModuleModel::NameOf(m_settings.model);
    record.port = m_settings.portName[0].value_or("");
    const ModuleIdentity identity = Identity();
    record.moduleId = identity.uniqueId;
    record.firmware = identity.firmware;
    record.passed = passed;
    record.timeOfDay = LocalTimeNow();
    if (const std::optional<double> behind = m_cycle.TicksBehind())
        record.ticksBehindS = std::round(*behind * 1000) / 1000;
    if (passed) {
        // The booked value is a float of 0.1 s steps (or the chip's figure):
        // kept to the millisecond so that 12.3 stays 12.3 in the file.
        record.ttff = std::round(static_cast<double>(m_cycle.LastTtff()) * 1000) / 1000;
        record.chipReport = m_cycle.LastTtffFromChip();
        const FixNote fix = FirstFixNote();
        record.averageCn0 = fix.averageCn0;
        record.usedSatellites = fix.usedSatellites;
        record.firstFix = fix.position;
        record.systems = fix.systems;
    }
    const WireClock::Trial wire = m_wireClock.Finish();
    record.wireTtffMs = passed ? wire.ttffMs : std::nullopt;
    record.noFixMs = wire.noFixMs;
    record.chipTtff = wire.chipTtff;
    if (wire.timed) {
        record.epochs = wire.epochs;
        record.checksumErrors = wire.checksumErrors;
    }
    const bool fileWritten = m_cycle.FileWritten();
    m_cycle.Keep(record);
    if (fileWritten && !m_cycle.FileWritten())
        Fail("[FAIL:] ttff.csv could not be written");
    TellStore(m_ledger.AddTrial(record));
    return m_cycle.Records().back();
}

} // namespace vantrel
