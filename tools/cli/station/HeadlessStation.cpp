#include "HeadlessStation.h"

#include "TerminalText.h"
#include "res/resource.h"
#include "settings/ModuleModel.h"
#include "settings/SET.h"

#include <array>

namespace {

// Position of a rate in the baud lists, -1 for a rate they do not offer.
int BaudIndex(int baud)
{
    static const std::array<int, 5> kBauds = {4800, 9600, 19200, 57600, 115200};
    for (std::size_t i = 0; i < kBauds.size(); ++i) {
        if (kBauds[i] == baud)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

HeadlessStation::HeadlessStation(std::ostream& out) : m_out(out), m_dlg(m_host)
{
    // The window's Config.ini is read, never written: the settings of a
    // run from the command line are for that run alone.
    m_dlg.SetSettingsSaved(false);
    m_dlg.CreateControls();
    m_dlg.InitDialog();
    m_info = m_dlg.GetDlgItemText(IDC_INFO);
}

HeadlessStation::~HeadlessStation()
{
    Drain();
    m_dlg.DestroyWindow();
}

void HeadlessStation::ApplySettings(const StationSettings& s)
{
    SET& set = *m_dlg.Settings();
    SettingsOwner& owner = m_dlg;
    if (s.model) {
        set.m_nModel = *s.model;
        const ModuleModel* model = ModuleModel::OfIndex(set.m_nModel);
        owner.OfferHotStart(model && model->offersHot);
    }
    if (s.gps)
        set.m_strGpsCom = *s.gps;
    if (s.main)
        set.m_strMainCom = *s.main;
    if (s.pair)
        set.m_strPairCom = *s.pair;
    if (s.gpsBaud) {
        set.m_nGpsBaud = *s.gpsBaud;
        set.m_nGpsBaudIndex = BaudIndex(*s.gpsBaud);
    }
    if (s.mainBaud) {
        set.m_nMainBaud = *s.mainBaud;
        set.m_nMainBaudIndex = BaudIndex(*s.mainBaud);
    }
    if (s.rfType)
        set.m_nRfType = *s.rfType;
    if (s.allTalkers)
        set.m_bAllTalkers = *s.allTalkers ? 1 : 0;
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
    ServeUntil([&] { return m_dlg.Reading() || m_dlg.WorkerEnded() || (giveUp && giveUp()); });
    return m_dlg.Reading();
}

bool HeadlessStation::RunTtff(int startType, int timeLimit, int trials, const std::function<bool()>& giveUp)
{
    m_failSeen = false;
    m_dlg.SetCurSel(IDC_STARTTYPE, startType);
    m_dlg.SetDlgItemText(IDC_TIMELIMIT, std::to_string(timeLimit));
    m_dlg.SetDlgItemText(IDC_TESTTIMES, std::to_string(trials));
    m_dlg.UserClicked(IDC_START);
    if (!m_host.IsTimerRunning(m_dlg, 1))
        return false;
    // The test ends when the timer stops; a run that failed meanwhile
    // leaves its trials to time out, as in the window, unless its GPS port
    // was lost, which ends the test at the next tick.
    ServeUntil([&] { return !m_host.IsTimerRunning(m_dlg, 1) || (giveUp && giveUp()); });
    return !m_failSeen && !m_host.IsTimerRunning(m_dlg, 1);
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
        if (line.rfind("[FAIL", 0) == 0)
            m_failSeen = true;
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
