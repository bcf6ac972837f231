// The TTFF test cycle: Start, Stop and the 100 ms tick.
#include "mainwnd/CVantrelDlg.h"

void CVantrelDlg::OnStart() {}

void CVantrelDlg::OnStop() {}

void CVantrelDlg::OnTimer(int id)
{
    CDialog::OnTimer(id);
}
