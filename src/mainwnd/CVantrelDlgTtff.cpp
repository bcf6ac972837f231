// The TTFF test cycle: Start, Stop, the restart of the module and the
// 100 ms tick that times each trial.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"
#include "settings/ModuleModel.h"
#include "settings/SET.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

namespace {

constexpr int kTtffTimer = 1;
constexpr int kTickMs = 100;

std::string Format(const char* format, auto... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A number outside the model list restarts the module as most models do.
ModuleModel::Restart RestartOf(int modelIndex)
{
    const ModuleModel* model = ModuleModel::OfIndex(modelIndex);
    return model ? model->restart : ModuleModel::Restart::NmeaOnGps;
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

} // namespace

void CVantrelDlg::OnStart()
{
    UpdateData(true);
    if (!m_run.ModuleUp()) {
        MessageBox("Click Run first!", Template().caption);
        return;
    }
    try {
        EnableItem(IDC_START, false);
        EnableItem(IDC_STOP, true);
        SetFocusItem(IDC_STOP);
        SetDlgItemText(IDC_STATUS, "");

        const int resetMode = m_cycle.ChooseStartType(GetCurSel(IDC_STARTTYPE));
        if (RestartOf(m_set->m_nModel) != ModuleModel::Restart::Runner) {
            const std::string head = Format("$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,%d", resetMode);
            m_cycle.SetRestartCommand(AddNmeaChecksum(head));
        }
        SendRestart(m_set->m_nModel);

        m_cycle.Begin();
        SetTimer(kTtffTimer, kTickMs);
    } catch (const std::exception&) {
        EnableItem(IDC_START, true);
        EnableItem(IDC_STOP, false);
        if (m_set->IsWindow())
            m_set->EnableItem(IDC_SET_GPSCOM, true);
        SetFocusItem(IDC_START);
        m_ports[0].Close();
    }
}

void CVantrelDlg::OnStop()
{
    KillTimer(kTtffTimer);
    m_wireClock.Finish();
    // The runner goes back to the job's own mode between tests.
    if (RestartOf(m_set->m_nModel) == ModuleModel::Restart::Runner) {
        StopRunner();
        StartRunner(m_jobId);
    }
    m_cycle.End();
    SetDlgItemText(IDC_INFO, "[INFO] Test Stop!");
    EnableItem(IDC_START, true);
    EnableItem(IDC_STOP, false);
    SetFocusItem(IDC_START);
}

bool CVantrelDlg::SendRestart(int model)
{
    SetPos(IDC_AVGPOWER_BAR, 0);
    for (int i = 0; i < kChannelCount; ++i)
        SetPos(IDC_SIGNAL_FIRST + i, 0);
    m_skyView.OnRefresh();
    UpdateData(true);

    const ModuleModel::Restart route = RestartOf(model);
    if (route == ModuleModel::Restart::Runner) {
        static const char* const kModes[] = {"Warm_Starts", "Cold_Starts", "Hot_Starts"};
        const int startType = m_cycle.StartTypePosition();
        if (startType < 0 || startType > 2)
            return true;
        StopRunner();
        ArmWireClock();
        if (!StartRunner(kModes[startType])) {
            m_wireClock.Finish();
            AppendStatus("[FAIL:] Module Restart fail!Please check.");
            return false;
        }
        m_wireClock.RestartedAt(std::chrono::steady_clock::now());
        return true;
    }
    if (route == ModuleModel::Restart::AtResetThenNmea) {
        const std::string reset = m_cycle.StartTypePosition() == 0 ? "AT+CGPSRST=1" : "AT+CGPSRST=0";
        if (!m_ports[1].SendAndExpect(reset, "OK", 5)) {
            AppendStatus("[FAIL:] module Reset fail!Please check.");
            return false;
        }
        AppendRaw("[INFO:] " + reset + " Cold start!");
    }
    const std::string& restart = m_cycle.RestartCommand();
    ArmWireClock();
    if (!m_ports[0].SendAndExpect(restart, "$", m_timeLimit)) {
        m_wireClock.Finish();
        AppendStatus("[FAIL:] Connect module timeout!please check.");
        SetDlgItemText(IDC_INFO, "[FAIL] Connect timeout!please check.");
        return false;
    }
    // The restart took effect once its last byte was on the line; the reply
    // read after that is already part of the trial.
    if (const auto written = m_ports[0].LastWriteEnd())
        m_wireClock.RestartedAt(*written);
    AppendRaw("[==INFO==] " + restart);
    return true;
}

void CVantrelDlg::ArmWireClock()
{
    const ModuleModel* model = ModuleModel::OfIndex(m_set->m_nModel);
    m_wireClock.Arm(model && model->chipReportDecidesFix, m_allTalkers ? Talkers::All : Talkers::Gp);
}

void CVantrelDlg::OnTimer(int id)
{
    // Edits changed during a test count from the next tick; a text that is
    // not a number keeps the last value without a message box every tick.
    UpdateDataQuietly();
    if (id == kTtffTimer && m_run.PortLost()) {
        // The module has vanished: no trial could end but at its limit.
        EndOfTest();
        SetDlgItemText(IDC_INFO, "[INFO] Test Stop!");
    } else if (id == kTtffTimer) {
        const std::optional<float> chipTtff = m_chipFix ? std::optional<float>(m_chipTtff) : std::nullopt;
        const TtffCycle::Step step = m_cycle.Tick(m_fixed, chipTtff, m_timeLimit);
        if (step.testingSeconds)
            SetDlgItemText(IDC_INFO, Format("[INFO:] [Testing TTFF: %.1f s]", *step.testingSeconds));
        if (step.verdict == TtffCycle::Verdict::TimedOut)
            TrialTimedOut();
        else if (step.verdict == TtffCycle::Verdict::Passed)
            TrialPassed();
    }
    CDialog::OnTimer(id);
}

void CVantrelDlg::TrialTimedOut()
{
    const int trial = m_cycle.TimedOut();
    SetDlgItemText(IDC_TTFF_TOTALS, Format("[%d Times]  [TTFF timeout!]", trial));
    AppendStatus(Format("[FAIL:] [%d T]%s TTFF test timeout!", trial, m_cycle.StartTypeName().c_str()));
    RecordTrial(false);
    RestartForNextTrial();
}

void CVantrelDlg::TrialPassed()
{
    const TtffCycle::Pass pass = m_cycle.Passed();
    const double ttff = static_cast<double>(pass.ttff);
    SetDlgItemText(IDC_TTFF, Format("%.1fs", ttff));
    SetDlgItemText(IDC_TTFF_TOTALS, Format("[%d Times]  [AVG TTFF: %.1fs]", pass.trial, pass.average));
    AppendStatus(Format("[PASS:] [%d T]TTFF  %.1fs, AVG TTFF: %.1fs", pass.trial, ttff, pass.average));
    AppendStatus(WireLine(RecordTrial(true)));
    RestartForNextTrial();
}

void CVantrelDlg::RestartForNextTrial()
{
    if (!m_cycle.MoreTrials(m_testTimes)) {
        EndOfTest();
        return;
    }
    SendRestart(m_set->m_nModel);
    SetDlgItemText(IDC_INFO, "[INFO:] Send Restart command.");
    m_cycle.AwaitFixLoss();
}

void CVantrelDlg::EndOfTest()
{
    m_wireClock.Finish();
    m_cycle.End();
    KillTimer(kTtffTimer);
    // The runner goes back to the job's own mode between tests.
    if (RestartOf(m_set->m_nModel) == ModuleModel::Restart::Runner) {
        StopRunner();
        StartRunner(m_jobId);
    }
    EnableItem(IDC_START, true);
}
