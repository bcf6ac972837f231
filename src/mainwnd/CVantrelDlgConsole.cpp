// The command console and the raw pane's buttons.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"

void CVantrelDlg::SendCommand() {}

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
