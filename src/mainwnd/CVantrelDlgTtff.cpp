// The TTFF test cycle: Start, Stop, the restart of the module and the
// 100 ms tick that times each trial.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"
#include "settings/ModuleModel.h"
#include "settings/SET.h"

#include <cstdio>
#include <exception>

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

} // namespace

void CVantrelDlg::OnStart()
{
    UpdateData(true);
    if (!m_moduleUp) {
        MessageBox("Click Run first!", Template().caption);
        return;
    }
    try {
        EnableItem(IDC_START, false);
        EnableItem(IDC_STOP, true);
        SetFocusItem(IDC_STOP);
        SetDlgItemText(IDC_STATUS, "");

        m_testStartType = GetCurSel(IDC_STARTTYPE);
        int resetMode = 0;
        switch (m_testStartType) {
        case 0:
            m_startTypeName = "Warm Start";
            resetMode = 2;
            break;
        case 1:
            m_startTypeName = "Cold Start";
            resetMode = 4;
            break;
        case 2:
            m_startTypeName = "Hot Start";
            resetMode = 1;
            break;
        default:
            break;
        }
        if (RestartOf(m_set->m_nModel) != ModuleModel::Restart::Runner) {
            const std::string head = Format("$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,%d", resetMode);
            m_restartCmd = AddNmeaChecksum(head);
        }
        SendRestart(m_set->m_nModel);

        AwaitFixLoss();
        m_tick = 0;
        m_fixCount = 0;
        m_testCount = 0;
        m_lastTtff = 0;
        m_ttffSum = 0;
        m_trialRecords.clear();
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
    // The runner goes back to the job's own mode between tests.
    if (RestartOf(m_set->m_nModel) == ModuleModel::Restart::Runner) {
        StopRunner();
        StartRunner(m_jobId);
    }
    m_tick = 0;
    m_lastTtff = 0;
    m_ttffSum = 0;
    m_testCount = 0;
    m_fixCount = 0;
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
        if (m_testStartType < 0 || m_testStartType > 2)
            return true;
        StopRunner();
        if (!StartRunner(kModes[m_testStartType])) {
            AppendStatus("[FAIL:] Module Restart fail!Please check.");
            return false;
        }
        return true;
    }
    if (route == ModuleModel::Restart::AtResetThenNmea) {
        const std::string reset = m_testStartType == 0 ? "AT+CGPSRST=1" : "AT+CGPSRST=0";
        if (!m_ports[1].SendAndExpect(reset, "OK", 5)) {
            AppendStatus("[FAIL:] module Reset fail!Please check.");
            return false;
        }
        AppendRaw("[INFO:] " + reset + " Cold start!");
    }
    if (!m_ports[0].SendAndExpect(m_restartCmd, "$", m_timeLimit)) {
        AppendStatus("[FAIL:] Connect module timeout!please check.");
        SetDlgItemText(IDC_INFO, "[FAIL] Connect timeout!please check.");
        return false;
    }
    AppendRaw("[==INFO==] " + m_restartCmd);
    return true;
}

void CVantrelDlg::OnTimer(int id)
{
    // Edits changed during a test count from the next tick; a text that is
    // not a number keeps the last value without a message box every tick.
    UpdateDataQuietly();
    if (id == kTtffTimer) {
        switch (m_ttffPhase) {
        case 1:
            m_tick = 0;
            // A module that keeps its fix through the restart fails the
            // trial after the time limit, as one that never fixes again.
            if (!m_fixed)
                m_ttffPhase = 2;
            else if (++m_restartTicks > m_timeLimit * 10)
                TrialTimedOut();
            break;
        case 2:
            SetDlgItemText(IDC_INFO, Format("[INFO:] [Testing TTFF: %.1f s]", static_cast<double>(m_tick / 10)));
            if (m_fixed) {
                m_lastTtffFromChip = m_chipFix;
                m_lastTtff = m_lastTtffFromChip ? m_chipTtff.load() : static_cast<float>(m_tick / 10.0);
                m_ttffPhase = 0;
            } else if (m_tick > m_timeLimit * 10) {
                TrialTimedOut();
            }
            break;
        case 0:
            TrialPassed();
            break;
        default:
            break;
        }
        ++m_tick;
    }
    CDialog::OnTimer(id);
}

void CVantrelDlg::AwaitFixLoss()
{
    m_ttffPhase = 1;
    m_restartTicks = 0;
}

void CVantrelDlg::TrialTimedOut()
{
    ++m_testCount;
    SetDlgItemText(IDC_TTFF_TOTALS, Format("[%d Times]  [TTFF timeout!]", m_testCount));
    AppendStatus(Format("[FAIL:] [%d T]%s TTFF test timeout!", m_testCount, m_startTypeName.c_str()));
    RecordTrial(false);
    if (m_testCount < m_testTimes) {
        SendRestart(m_set->m_nModel);
        SetDlgItemText(IDC_INFO, "[INFO:] Send Restart command.");
        AwaitFixLoss();
        m_tick = 0;
    } else {
        EndOfTest();
    }
}

void CVantrelDlg::TrialPassed()
{
    ++m_testCount;
    ++m_fixCount;
    m_ttffSum += m_lastTtff;
    const double average = static_cast<double>(m_ttffSum) / m_fixCount;
    SetDlgItemText(IDC_TTFF, Format("%.1fs", static_cast<double>(m_lastTtff)));
    SetDlgItemText(IDC_TTFF_TOTALS, Format("[%d Times]  [AVG TTFF: %.1fs]", m_testCount, average));
    AppendStatus(Format("[PASS:] [%d T]TTFF  %.1fs, AVG TTFF: %.1fs", m_testCount, static_cast<double>(m_lastTtff),
                        average));
    RecordTrial(true);
    if (m_testCount < m_testTimes) {
        SendRestart(m_set->m_nModel);
        SetDlgItemText(IDC_INFO, "[INFO:] Send Restart command.");
        AwaitFixLoss();
    } else {
        EndOfTest();
    }
}

void CVantrelDlg::EndOfTest()
{
    m_testCount = 0;
    m_fixCount = 0;
    m_tick = 0;
    m_lastTtff = 0;
    KillTimer(kTtffTimer);
    // The runner goes back to the job's own mode between tests.
    if (RestartOf(m_set->m_nModel) == ModuleModel::Restart::Runner) {
        StopRunner();
        StartRunner(m_jobId);
    }
    EnableItem(IDC_START, true);
}
