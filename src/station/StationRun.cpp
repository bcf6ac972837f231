// The run: the worker that opens the model's ports, brings the module up and
// runs the reading loop; the tool bar's Stop; the external runner.
#include "station/Station.h"

#include "platform/ProgramFile.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

namespace vantrel {

namespace {

constexpr int kGps = BringUpStep::kGpsPort;
constexpr int kMain = BringUpStep::kMainPort;
constexpr int kPair = BringUpStep::kPairPort;
constexpr int kNone = BringUpStep::kNoPort;

const char* const kNoNmea = "[FAIL:] No GPS NMEA output!please check.";
const char* const kGpsPortClosed = "[FAIL:] GPS COM port closed!please Run again.";
const char* const kCheckPort = "[INFO] Please check COM port!";

// Ends a run's failure path.
struct RunFailed {};

} // namespace

void Station::Run(int timeLimit)
{
    if (m_run.Running())
        return;
    if (m_run.Joinable()) {
        // A worker of an earlier run may still be ending; it never waits for
        // this thread except for an alert, which the waiter serves.
        m_run.SetRunning(false);
        Wait([this] { return m_run.Ended(); });
        m_run.Join();
    }
    EnterFrom({StationPhase::Stopping}, StationPhase::Idle);
    StartSender();
    Enter(StationPhase::BringingUp);
    m_runTimeLimit = timeLimit;
    m_runSettings = m_settings;
    {
        // Another module may be plugged in: its identity is asked afresh.
        std::lock_guard lock(m_identityMutex);
        m_identity = {};
    }
    try {
        m_run.Start([this] { RunThread(); });
    } catch (const std::system_error& error) {
        Fail(std::string("[FAIL:] ") + error.what());
        EnterFrom({StationPhase::BringingUp}, StationPhase::Failed);
    }
}

void Station::StopRun()
{
    m_run.SetRunning(false);
    EndTestWithRun();
    EnterFrom({StationPhase::BringingUp, StationPhase::Reading, StationPhase::Testing, StationPhase::Failed},
              StationPhase::Stopping);
    EndRecord(RunOutcome::Aborted, "Stop");
    // The reading loop sees the cleared flag within this pause; the owner's
    // thread stays served meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    Wait([until] { return std::chrono::steady_clock::now() >= until; });
    m_run.SetModuleUp(false);
    ClosePorts();
    StopRunner();
    if (m_run.Ended())
        EnterFrom({StationPhase::Stopping}, StationPhase::Idle);
}

void Station::RunThread()
{
    try {
        OpenModelPorts();
        m_run.SetModuleUp(true);
        m_run.Pause(std::chrono::milliseconds(1000));
        BringUp();
        AskIdentity();
        EnterFrom({StationPhase::BringingUp}, StationPhase::Reading);
        // A test started during the bring-up.
        if (m_testing)
            EnterFrom({StationPhase::Reading}, StationPhase::Testing);
        ReadingLoop();
    } catch (const RunFailed&) {
        FailRun();
    } catch (const std::exception&) {
        // A failed write to the log ends the run without a status line.
        FailRun();
    }
    // Stopped: the run is over once its worker is.
    EnterFrom({StationPhase::Stopping}, StationPhase::Idle);
}

void Station::FailRun()
{
    ClosePorts();
    m_run.SetRunning(false);
    // No port is open any longer: Start asks for Run again.
    m_run.SetModuleUp(false);
    EnterFrom({StationPhase::BringingUp, StationPhase::Reading, StationPhase::Testing}, StationPhase::Failed);
    // The module's record ends here; a test under way ends at its next tick.
    EndRecordInError();
}

bool Station::CopyPortNames(const StationConfig& settings, std::span<const ModuleModel::PortOpening> openings)
{
    bool missing = false;
    for (const auto& opening : openings) {
        const auto port = static_cast<std::size_t>(opening.port);
        m_portNames[port] = settings.portName[port].value_or("");
        missing = missing || m_portNames[port].empty();
    }
    return !missing;
}

bool Station::OpenPorts(const StationConfig& settings, std::span<const ModuleModel::PortOpening> openings)
{
    for (const auto& opening : openings) {
        if (!OpenPort(opening.port, opening.mainRate ? settings.mainBaud : settings.gpsBaud))
            return false;
    }
    // Ports opened only to check them are left to the external runner.
    for (const auto& opening : openings) {
        if (!opening.keptOpen)
            m_ports[static_cast<std::size_t>(opening.port)].Close();
    }
    return true;
}

bool Station::OpenPort(int index, int baud)
{
    const auto port = static_cast<std::size_t>(index);
    // Config.ini may hold any number: one below 1 is no rate, and is named
    // as it was given rather than as the port's unsigned rate.
    if (baud < 1) {
        ReportOpenFailure(m_portNames[port], "unsupported baud rate " + std::to_string(baud), 0);
        return false;
    }
    if (m_ports[port].Open(m_portNames[port], static_cast<std::uint32_t>(baud), 8, 0))
        return true;
    ReportOpenFailure(m_portNames[port], m_ports[port].LastOpenError(), m_ports[port].LastOpenErrno());
    return false;
}

void Station::ReportOpenFailure(const std::string& name, const std::string& why, int error)
{
    Fail("[FAIL] Open COM port fail!");
    InfoLine(kCheckPort);
    std::string detail = "[INFO] " + name + ": " + why;
    if (error == EACCES || error == EPERM)
        detail += " (join the group that owns the device, dialout on Debian: sudo usermod -aG dialout $USER, then log in again)";
    Info(detail);
}

void Station::OpenModelPorts()
{
    // A number outside the model list reads the GPS port alone.
    const ModuleModel* model = ModuleModel::OfIndex(m_runSettings.model);
    const auto openings = ModuleModel::Openings(model ? model->ports : ModuleModel::Ports::GpsOnly);
    if (!CopyPortNames(m_runSettings, openings)) {
        Alert("[INFO] Please select a COM port!");
        throw RunFailed();
    }
    if (!OpenPorts(m_runSettings, openings))
        throw RunFailed();
}

void Station::RunSteps(std::span<const BringUpStep> steps)
{
    for (const auto& step : steps) {
        Info(step.status);
        if (step.port == kNone)
            continue;
        const int limit = step.limit == BringUpStep::kTimeLimit ? m_runTimeLimit : step.limit;
        if (m_run.Closing() ||
            !m_ports[static_cast<std::size_t>(step.port)].SendAndExpect(step.command, Expected(step), limit)) {
            Fail(step.failure);
            throw RunFailed();
        }
    }
}

std::string Station::Expected(const BringUpStep& step) const
{
    // Reading every system's talkers, a module's GGA of any talker (GNGGA)
    // shows its NMEA output.
    const std::string expected = step.expected;
    if (m_allTalkers && expected == "$GPGGA")
        return "GGA,";
    return expected;
}

void Station::BringUp()
{
    const ModuleModel* model = ModuleModel::OfIndex(m_runSettings.model);
    if (!model)
        Alert("[FAIL:] Log path set error!");
    else if (model->throughRunner)
        BringUpThroughRunner();
    else
        RunSteps(model->bringUpSteps);
}

void Station::BringUpThroughRunner()
{
    Info("[INFO:] Please Open module power,connecting...");
    WriteRunnerConfig();
    Info("[INFO:] Run GPS NMEA output...");
    if (!StartRunner(m_runSettings.jobId)) {
        Fail("[FAIL:] Run GPS NMEA output fail!please check.");
        throw RunFailed();
    }
    m_run.Pause(std::chrono::milliseconds(2000));
    static const BringUpStep kWait[] = {
        {"[INFO:] Waitting for GPS NMEA output...", kGps, "", "$GP", 5, kNoNmea},
        {"[INFO:] GPS NMEA output pass!", kNone, "", "", 0, ""},
    };
    RunSteps(kWait);
}

void Station::ReadingLoop()
{
    m_chipFix = false;
    StartNmeaIntake();
    m_run.SetReading(true);
    while (m_run.Running()) {
        // A closed GPS port answers every read at once. Whoever stops the
        // run clears the running flag before closing it; a port closed under
        // a running session (a failed port check of the console) ends the run.
        if (!m_ports[kGps].IsOpen() && m_run.Running()) {
            Fail(kGpsPortClosed);
            throw RunFailed();
        }
        TakeNmeaRead(m_ports[kGps].ReadText());
        if (m_ports[kGps].Lost())
            EndOnLostPort();
        if (!m_run.ModuleUp())
            ResetSatelliteDisplay();
        // The port lock is not fair: give a waiting exchange of the owner's
        // thread (a restart, the console) its turn between two reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Station::EndOnLostPort()
{
    // Said once: the run ends here, and only Run opens the port again.
    Fail("[FAIL:] GPS port " + m_portNames[kGps] + " lost: " + m_ports[kGps].LostReason());
    InfoLine(kCheckPort);
    m_run.SetPortLost();
    throw RunFailed();
}

// ---- the external runner -------------------------------------------------------

namespace {

struct RunnerKind {
    const char* program;
    const char* config;
    const char* frqPlan;
    const char* rfType;
};

const RunnerKind kRunnerKinds[] = {
    {"Bat/gps50", "Bat/gpsconfig50.xml", "FRQ_PLAN_16_8MHZ_2PPM", "GL_RF_BARRACUDA_EXT_LNA"},
    {"Bat/gps50", "Bat/gpsconfig50.xml", "FRQ_PLAN_26MHZ_2PPM", "GL_RF_BARRACUDA_EXT_LNA"},
    {"Bat/gps50", "Bat/gpsconfig50.xml", "FRQ_PLAN_16_8MHZ_2PPM_10MHZ_100PPB", "GL_RF_BARRACUDA_EXT_LNA"},
    {"Bat/gps50", "Bat/gpsconfig50.xml", "FRQ_PLAN_16_8MHZ_2PPM_10MHZ_300PPB", "GL_RF_BARRACUDA_EXT_LNA"},
    {"Bat/gps51", "Bat/gpsconfig51.xml", "FRQ_PLAN_26MHZ_2PPM", "GL_RF_4751_DANUBE_EXT_LNA"},
    {"Bat/gps51", "Bat/gpsconfig51.xml", "FRQ_PLAN_26MHZ_2PPM", "GL_RF_4751_DANUBE"},
};

const RunnerKind* KindOf(int rfType)
{
    return rfType >= 0 && rfType < static_cast<int>(std::size(kRunnerKinds)) ? &kRunnerKinds[rfType] : nullptr;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

void Station::WriteRunnerConfig()
{
    const RunnerKind* kind = KindOf(m_runSettings.rfType);
    // The accessor is shared with the settings load and save: one user at a time.
    std::lock_guard lock(m_iniMutex);
    m_ini.SetFile(kind ? kind->config : "");
    m_ini.WriteString("CONFIG", "acPortName", Quoted(m_portNames[kMain]));
    m_ini.WriteString("CONFIG", "acNmeaPort", Quoted(m_portNames[kPair] + ":115200"));
    if (kind) {
        m_ini.WriteString("CONFIG", "FrqPlan", Quoted(kind->frqPlan));
        m_ini.WriteString("CONFIG", "RfType", Quoted(kind->rfType));
    }
}

bool Station::StartRunner(const std::string& mode)
{
    const RunnerKind* kind = KindOf(m_runSettings.rfType);
    if (!kind)
        return false;
    return m_runner.Start(ProgramFile::Name(kind->program), {ProgramFile::Path(kind->config), mode});
}

void Station::StopRunner()
{
    m_runner.Stop();
}

} // namespace vantrel
