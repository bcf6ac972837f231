// The TTFF test: Start, Stop and the 100 ms tick that the station counts;
// the totals of each trial and the end of the test.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"
#include "settings/SET.h"

#include <cstdio>
#include <exception>

using vantrel::TrialRecord;

namespace {

constexpr int kTtffTimer = 1;
constexpr int kTickMs = 100;

std::string Format(const char* format, auto... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

void CVantrelDlg::OnStart()
{
    UpdateData(true);
    if (!m_station.ModuleUp()) {
        MessageBox("Click Run first!", Template().caption);
        return;
    }
    if (!TakeModule())
        return;
    try {
        EnableItem(IDC_START, false);
        EnableItem(IDC_STOP, true);
        SetFocusItem(IDC_STOP);
        SetDlgItemText(IDC_STATUS, "");
        m_station.StartTest(GetCurSel(IDC_STARTTYPE), m_timeLimit);
        SetTimer(kTtffTimer, kTickMs);
    } catch (const std::exception&) {
        EnableItem(IDC_START, true);
        EnableItem(IDC_STOP, false);
        if (m_set->IsWindow())
            m_set->EnableItem(IDC_SET_GPSCOM, true);
        SetFocusItem(IDC_START);
    }
}

bool CVantrelDlg::TakeModule()
{
    // The last module's verdict stays in view until the next one starts.
    ClearVerdict();
    // The plan is read afresh for each module: a fixed file takes effect at once.
    if (const std::optional<std::string> refused = m_station.LoadPlan()) {
        MessageBox(*refused, Template().caption);
        return false;
    }
    if (!m_station.Plan().askSerial)
        return true;
    const auto check = [this](const std::string& serial) -> std::optional<std::string> {
        std::string refused = m_station.SetModuleSerial(serial);
        return refused.empty() ? std::nullopt : std::optional(std::move(refused));
    };
    return AskSerial(check).has_value();
}

void CVantrelDlg::OnRunEnded(const vantrel::TestRun& run)
{
    ShowVerdict(run);
}

void CVantrelDlg::OnStop()
{
    KillTimer(kTtffTimer);
    m_station.StopTest();
    EnableItem(IDC_START, true);
    EnableItem(IDC_STOP, false);
    SetFocusItem(IDC_START);
}

void CVantrelDlg::OnTimer(int id)
{
    // Edits changed during a test count from the next tick; a text that is
    // not a number keeps the last value without a message box every tick.
    UpdateDataQuietly();
    if (id == kTtffTimer)
        m_station.Tick(m_timeLimit, m_testTimes);
    CDialog::OnTimer(id);
}

void CVantrelDlg::OnRestarting()
{
    SetPos(IDC_AVGPOWER_BAR, 0);
    for (int i = 0; i < kChannelCount; ++i)
        SetPos(IDC_SIGNAL_FIRST + i, 0);
    m_skyView.OnRefresh();
}

void CVantrelDlg::OnTrial(const TrialRecord& /*record*/, const vantrel::TrialTotals& totals)
{
    if (!totals.passed) {
        SetDlgItemText(IDC_TTFF_TOTALS, Format("[%d Times]  [TTFF timeout!]", totals.trial));
        return;
    }
    SetDlgItemText(IDC_TTFF, Format("%.1fs", totals.ttff));
    SetDlgItemText(IDC_TTFF_TOTALS, Format("[%d Times]  [AVG TTFF: %.1fs]", totals.trial, totals.average));
}

void CVantrelDlg::OnTestEnded(vantrel::TestOutcome /*outcome*/)
{
    KillTimer(kTtffTimer);
    EnableItem(IDC_START, true);
}
