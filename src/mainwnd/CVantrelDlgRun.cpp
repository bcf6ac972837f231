// Setup, Run and the tool-bar Stop: the worker that opens the model's ports,
// brings the module up and runs the reading loop; the external runner.
#include "mainwnd/CVantrelDlg.h"

#include "platform/ProgramFile.h"
#include "res/resource.h"
#include "settings/BringUpStep.h"
#include "settings/ModuleModel.h"
#include "settings/SET.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <thread>

namespace {

constexpr int kGps = BringUpStep::kGpsPort;
constexpr int kMain = BringUpStep::kMainPort;
constexpr int kPair = BringUpStep::kPairPort;
constexpr int kNone = BringUpStep::kNoPort;
constexpr int kRawPaneMaxLines = 2000;

const char* const kNoNmea = "[FAIL:] No GPS NMEA output!please check.";
const char* const kGpsPortClosed = "[FAIL:] GPS COM port closed!please Run again.";

// Ends a run's failure path.
struct RunFailed {};

} // namespace

void CVantrelDlg::OnSetup()
{
    // The dialog opens on what Config.ini holds; its OK saves.
    LoadSettings();
    m_set->DoModal();
}

void CVantrelDlg::OnRun()
{
    if (!m_settingsDone)
        OnSetup();
    if (m_run.Running())
        return;
    UpdateData(true);
    if (m_run.Joinable()) {
        // A worker of an earlier run may still be ending; it never waits for
        // this thread except for a message box, which the pump serves.
        m_run.SetRunning(false);
        Host().WaitPumping([this] { return m_run.Ended(); });
        m_run.Join();
    }
    // The edits go on being exchanged on this thread (Start, every TTFF
    // tick, closing); the worker keeps the limit shown when Run was pressed.
    m_runTimeLimit = m_timeLimit;
    m_run.Start([this] { RunThread(); });
}

void CVantrelDlg::OnToolbarStop()
{
    m_run.SetRunning(false);
    // The reading loop sees the cleared flag within this pause; the UI
    // stays served meanwhile.
    PausePumping(std::chrono::milliseconds(500));
    m_run.SetModuleUp(false);
    ClosePorts();
    StopRunner();
}

void CVantrelDlg::PausePumping(std::chrono::milliseconds duration)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    Host().WaitPumping([until] { return std::chrono::steady_clock::now() >= until; });
}

void CVantrelDlg::EndWorker()
{
    if (!m_run.Joinable())
        return;
    // Closing does not wait for an exchange in progress: it is cancelled,
    // and the worker leaves before the log and the ports are closed.
    m_run.BeginClosing();
    for (auto& port : m_ports) {
        port.CancelExchanges();
        port.Close();
    }
    Host().WaitPumping([this] { return m_run.Ended(); });
    m_run.Join();
}

void CVantrelDlg::ClosePorts()
{
    for (auto& port : m_ports)
        port.Close();
}

int CVantrelDlg::RunThread()
{
    try {
        OpenModelPorts();
        m_run.SetModuleUp(true);
        WorkerPause(std::chrono::milliseconds(1000));
        BringUp();
    } catch (const RunFailed&) {
        return FailRun();
    } catch (const std::exception&) {
        return FailRun();
    }
    try {
        ReadingLoop();
    } catch (const RunFailed&) {
        return FailRun();
    } catch (const std::exception&) {
        // A failed write to the log ends the run without a status line.
        return FailRun();
    }
    return 1;
}

int CVantrelDlg::FailRun()
{
    ClosePorts();
    m_run.SetRunning(false);
    // No port is open any longer: Start asks for Run again.
    m_run.SetModuleUp(false);
    return 0;
}

bool CVantrelDlg::CopyPortNames(std::span<const ModuleModel::PortOpening> openings)
{
    const SET& set = *m_set;
    const std::string* const chosen[] = {&set.m_strGpsCom, &set.m_strMainCom, &set.m_strPairCom};
    bool missing = false;
    for (const auto& opening : openings) {
        const auto port = static_cast<std::size_t>(opening.port);
        m_portNames[port] = *chosen[port];
        missing = missing || m_portNames[port].empty();
    }
    return !missing;
}

bool CVantrelDlg::OpenPorts(std::span<const ModuleModel::PortOpening> openings)
{
    for (const auto& opening : openings) {
        if (!OpenPort(opening.port, opening.mainRate ? m_set->m_nMainBaud : m_set->m_nGpsBaud))
            return false;
    }
    // Ports opened only to check them are left to the external runner.
    for (const auto& opening : openings) {
        if (!opening.keptOpen)
            m_ports[static_cast<std::size_t>(opening.port)].Close();
    }
    return true;
}

bool CVantrelDlg::OpenPort(int index, int baud)
{
    const auto port = static_cast<std::size_t>(index);
    if (m_ports[port].Open(m_portNames[port], static_cast<std::uint32_t>(baud), 8, 0))
        return true;
    ReportOpenFailure(m_ports[port], m_portNames[port]);
    return false;
}

void CVantrelDlg::ReportOpenFailure(const CMySerial& port, const std::string& name)
{
    AppendStatus("[FAIL] Open COM port fail!");
    SetDlgItemText(IDC_INFO, "[INFO] Please check COM port!");
    std::string detail = "[INFO] " + name + ": " + port.LastOpenError();
    if (port.LastOpenErrno() == EACCES || port.LastOpenErrno() == EPERM)
        detail += " (join the group that owns the device, dialout on Debian: sudo usermod -aG dialout $USER, then log in again)";
    AppendStatus(detail);
}

void CVantrelDlg::OpenModelPorts()
{
    const ModuleModel* model = ModuleModel::OfIndex(m_set->m_nModel);
    // A number outside the model list reads the GPS port alone.
    const auto openings = ModuleModel::Openings(model ? model->ports : ModuleModel::Ports::GpsOnly);
    if (!CopyPortNames(openings)) {
        MessageBox("[INFO] Please select a COM port!", Template().caption);
        throw RunFailed();
    }
    if (!OpenPorts(openings))
        throw RunFailed();
}

void CVantrelDlg::RunSteps(std::span<const BringUpStep> steps)
{
    for (const auto& step : steps) {
        AppendStatus(step.status);
        if (step.port == kNone)
            continue;
        const int limit = step.limit == BringUpStep::kTimeLimit ? m_runTimeLimit : step.limit;
        if (m_run.Closing() ||
            !m_ports[static_cast<std::size_t>(step.port)].SendAndExpect(step.command, Expected(step), limit)) {
            AppendStatus(step.failure);
            throw RunFailed();
        }
    }
}

std::string CVantrelDlg::Expected(const BringUpStep& step) const
{
    // Reading every system's talkers, a module's GGA of any talker (GNGGA)
    // shows its NMEA output.
    const std::string expected = step.expected;
    if (m_allTalkers && expected == "$GPGGA")
        return "GGA,";
    return expected;
}

void CVantrelDlg::BringUp()
{
    const ModuleModel* model = ModuleModel::OfIndex(m_set->m_nModel);
    if (!model)
        MessageBox("[FAIL:] Log path set error!", Template().caption);
    else if (model->throughRunner)
        BringUpThroughRunner();
    else
        RunSteps(model->bringUpSteps);
}

void CVantrelDlg::BringUpThroughRunner()
{
    AppendStatus("[INFO:] Please Open module power,connecting...");
    WriteRunnerConfig();
    AppendStatus("[INFO:] Run GPS NMEA output...");
    if (!StartRunner(m_jobId)) {
        AppendStatus("[FAIL:] Run GPS NMEA output fail!please check.");
        throw RunFailed();
    }
    WorkerPause(std::chrono::milliseconds(2000));
    static const BringUpStep kWait[] = {
        {"[INFO:] Waitting for GPS NMEA output...", kGps, "", "$GP", 5, kNoNmea},
        {"[INFO:] GPS NMEA output pass!", kNone, "", "", 0, ""},
    };
    RunSteps(kWait);
}

void CVantrelDlg::ReadingLoop()
{
    ShowItem(IDC_PAUSE, true);
    m_chipFix = false;
    StartNmeaIntake();
    m_run.SetReading(true);
    while (m_run.Running()) {
        // A closed GPS port answers every read at once. Whoever stops the
        // run clears the running flag before closing it; a port closed under
        // a running session (a failed port check of the console) ends the run.
        if (!m_ports[kGps].IsOpen() && m_run.Running()) {
            AppendStatus(kGpsPortClosed);
            throw RunFailed();
        }
        ReadNmea();
        if (m_ports[kGps].Lost())
            EndOnLostPort();
        if (GetLineCount(IDC_RAW) > kRawPaneMaxLines)
            SetDlgItemText(IDC_RAW, "");
        if (!m_run.ModuleUp())
            ResetSatelliteDisplay();
        // The port lock is not fair: give a waiting exchange of the UI
        // thread (a restart, the console) its turn between two reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CVantrelDlg::EndOnLostPort()
{
    // Said once: the run ends here, and only Run opens the port again.
    AppendStatus("[FAIL:] GPS port " + m_portNames[kGps] + " lost: " + m_ports[kGps].LostReason());
    SetDlgItemText(IDC_INFO, "[INFO] Please check COM port!");
    m_run.SetPortLost();
    throw RunFailed();
}

void CVantrelDlg::WorkerPause(std::chrono::milliseconds duration)
{
    m_run.Pause(duration);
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

void CVantrelDlg::WriteRunnerConfig()
{
    const RunnerKind* kind = KindOf(m_set->m_nRfType);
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

bool CVantrelDlg::StartRunner(const std::string& mode)
{
    const RunnerKind* kind = KindOf(m_set->m_nRfType);
    if (!kind)
        return false;
    return m_runner.Start(ProgramFile::Name(kind->program), {ProgramFile::Path(kind->config), mode});
}

void CVantrelDlg::StopRunner()
{
    m_runner.Stop();
}
