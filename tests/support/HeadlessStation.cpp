#include "HeadlessStation.h"

#include "TerminalText.h"
#include "res/resource.h"
#include "settings/ModuleModel.h"

namespace vantrel {

HeadlessStation::HeadlessStation(std::ostream& out) : m_out(out), m_dlg(m_host)
{
    // The window's Config.ini is read, never written: the settings of a
    // run from the command line are for that run alone.
    m_dlg.Station().SetSettingsSaved(false);
    m_dlg.Station().Subscribe(*this);
    m_dlg.CreateControls();
    m_dlg.InitDialog();
    m_info = m_dlg.GetDlgItemText(IDC_INFO);
}

HeadlessStation::~HeadlessStation()
{
    Drain();
    m_dlg.DestroyWindow();
}

void HeadlessStation::ApplySettings(const SettingsOverlay& s)
{
    // As the settings dialog's OK leaves the record: what was given over
    // what the record holds.
    StationConfig config = m_dlg.ShownSettings();
    s.MergeInto(config);
    m_dlg.ShowSettings(config);
    SettingsOwner& owner = m_dlg;
    if (s.model) {
        const ModuleModel* model = ModuleModel::OfIndex(config.model);
        owner.OfferHotStart(model && model->offersHot);
    }
    owner.SettingsAccepted();
}

void HeadlessStation::ServeUntil(const std::function<bool()>& done)
{
    m_host.WaitPumping([&] {
        Drain();
        return done();
    });
    Drain();
}

bool HeadlessStation::RunUntilReading(const std::function<bool()>& giveUp)
{
    m_dlg.UserCommand(ID_TOOLBAR_RUN);
    ServeUntil([&] { return m_dlg.Station().Reading() || m_dlg.Station().WorkerEnded() || (giveUp && giveUp()); });
    return m_dlg.Station().Reading();
}

bool HeadlessStation::RunTtff(int startType, int timeLimit, int trials, const std::function<bool()>& giveUp)
{
    m_testEnded = false;
    m_dlg.SetCurSel(IDC_STARTTYPE, startType);
    m_dlg.SetDlgItemText(IDC_TIMELIMIT, std::to_string(timeLimit));
    m_dlg.SetDlgItemText(IDC_TESTTIMES, std::to_string(trials));
    m_dlg.UserClicked(IDC_START);
    if (!m_host.IsTimerRunning(m_dlg, 1))
        return false;
    // The test ends when the timer stops; a run that failed meanwhile
    // leaves its trials to time out, as in the window, unless its GPS port
    // was lost, which ends the test at the next tick.
    ServeUntil([&] { return m_testEnded || (giveUp && giveUp()); });
    return m_testEnded && m_outcome == vantrel::TestOutcome::Passed;
}

std::string HeadlessStation::Send(const std::string& command)
{
    m_dlg.SetDlgItemText(IDC_COMMAND, command);
    m_dlg.UserClicked(IDC_SEND);
    Drain();
    return m_dlg.GetDlgItemText(IDC_SENDINFO);
}

void HeadlessStation::Drain()
{
    if (!m_dlg.IsWindow())
        return;
    bool replaced = false;
    const std::string added = m_dlg.TextSince(IDC_STATUS, m_statusResets, m_statusShown, replaced);
    if (replaced)
        m_partialLine.clear();
    m_partialLine += added;
    std::size_t end;
    while ((end = m_partialLine.find("\r\n")) != std::string::npos) {
        const std::string line = m_partialLine.substr(0, end);
        m_out << TerminalText::Escape(line) << '\n';
        m_partialLine.erase(0, end + 2);
    }
    const std::string info = m_dlg.GetDlgItemText(IDC_INFO);
    if (info != m_info) {
        m_info = info;
        m_out << "info: " << TerminalText::Escape(info) << '\n';
    }
    m_out.flush();
}

void HeadlessStation::OnTestEnded(vantrel::TestOutcome outcome)
{
    // On the thread that ticks: the window's, which this object serves.
    m_outcome = outcome;
    m_testEnded = true;
}

} // namespace vantrel
