// The command console and the raw pane's buttons.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

} // namespace

void CVantrelDlg::ShowOutcome(const std::string& text, COLORREF colour)
{
    m_sendInfo.SetWindowText(text);
    m_sendInfo.SetTextColor(colour);
}

void CVantrelDlg::SendCommand()
{
    ShowOutcome("", kBlack);
    UpdateData(true);
    m_station.Send(GetDlgItemText(IDC_COMMAND));
}

void CVantrelDlg::OnConsoleReply(const vantrel::ConsoleReply& reply)
{
    ShowOutcome(reply.text, reply.kind == vantrel::ConsoleReply::Kind::Pass ? kBlue : kRed);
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
    m_rawPane.Emptied();
    SetFocusItem(IDC_RAW);
    UpdateData(false);
}
