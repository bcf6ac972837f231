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
    const ModuleModel* model = ModuleModel::OfIndex(m_set->m_nModel);
    // A model outside the list opens nothing and keeps the names it had.
    if (!model)
        return true;
    const auto openings = ModuleModel::Openings(model->ports);
    if (!CopyPortNames(openings)) {
        MessageBox("[INFO] Please select a COM port!", Template().caption);
        ClosePorts();
        return false;
    }
    if (!OpenPorts(openings)) {
        ClosePorts();
        return false;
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
