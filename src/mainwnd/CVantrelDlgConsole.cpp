// The command console and the raw pane's buttons.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"
#include "settings/ModuleModel.h"
#include "settings/SET.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

void CVantrelDlg::ShowOutcome(const std::string& text, COLORREF colour)
{
    m_sendInfo.SetWindowText(text);
    m_sendInfo.SetTextColor(colour);
}

bool CVantrelDlg::OpenConsolePorts()
{
    const SET& set = *m_set;
    std::vector<std::pair<int, int>> toOpen; // port index, baud
    bool missing = false;
    const ModuleModel* model = ModuleModel::OfIndex(set.m_nModel);
    // A model outside the list opens nothing and keeps the names it had.
    if (!model)
        return true;
    m_portNames[0] = set.m_strGpsCom;
    missing = m_portNames[0].empty();
    switch (model->ports) {
    case ModuleModel::Ports::GpsAndMain:
        m_portNames[1] = set.m_strMainCom;
        missing = missing || m_portNames[1].empty();
        toOpen = {{0, set.m_nGpsBaud}, {1, set.m_nMainBaud}};
        break;
    case ModuleModel::Ports::GpsMainAndPair:
        m_portNames[1] = set.m_strMainCom;
        m_portNames[2] = set.m_strPairCom;
        missing = missing || m_portNames[1].empty() || m_portNames[2].empty();
        toOpen = {{0, set.m_nGpsBaud}, {1, set.m_nGpsBaud}, {2, set.m_nGpsBaud}};
        break;
    case ModuleModel::Ports::GpsOnly:
        toOpen = {{0, set.m_nGpsBaud}};
        break;
    }
    if (missing) {
        MessageBox("[INFO] Please select a COM port!", Template().caption);
        ClosePorts();
        return false;
    }
    for (const auto& [index, baud] : toOpen) {
        if (!m_ports[index].Open(m_portNames[index], static_cast<std::uint32_t>(baud), 8, 0)) {
            ReportOpenFailure(m_ports[index], m_portNames[index]);
            ClosePorts();
            return false;
        }
    }
    // Main and PAIR were opened only to check them: the runner uses them.
    if (model->UsesPair()) {
        m_ports[1].Close();
        m_ports[2].Close();
    }
    return true;
}

void CVantrelDlg::SendCommand()
{
    ShowOutcome("", kBlack);
    UpdateData(true);
    if (!m_settingsDone) {
        ShowOutcome("[INFO:] Set comport first.", kRed);
        return;
    }
    if (!OpenConsolePorts())
        return;

    const std::string command = UpperCase(GetDlgItemText(IDC_COMMAND));
    if (command.find("AT") != std::string::npos) {
        if (m_portNames[1].empty()) {
            ShowOutcome("[INFO:] Main Com port no open!", kRed);
            return;
        }
        const std::string reply = m_ports[1].Query(command);
        if (reply.find("OK") != std::string::npos) {
            ShowOutcome("[PASS:] Command has send.", kBlue);
            AppendStatus("[Return:] " + reply);
        } else {
            ShowOutcome("[FAIL:] Command send fail.", kRed);
        }
    } else if (command.find('$') != std::string::npos) {
        const std::string framed = AddNmeaChecksum(command);
        if (m_ports[0].SendAndExpect(framed, "$", 10))
            ShowOutcome("[PASS:] The Command has send.", kBlue);
        else
            ShowOutcome("[FAIL:] Command send fail.", kRed);
    } else {
        ShowOutcome("[INFO:] Not support the command!", kRed);
    }
}

void CVantrelDlg::OnPause()
{
    ShowItem(IDC_PAUSE, false);
    ShowItem(IDC_CONTINUE, true);
    m_showRaw = false;
    UpdateData(false);
}

void CVantrelDlg::OnContinue()
{
    ShowItem(IDC_PAUSE, true);
    ShowItem(IDC_CONTINUE, false);
    m_showRaw = true;
    UpdateData(false);
}

void CVantrelDlg::OnDel()
{
    SetDlgItemText(IDC_RAW, "");
    SetFocusItem(IDC_RAW);
    UpdateData(false);
}
