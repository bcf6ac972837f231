// Setup, Run and the tool-bar Stop; the external runner.
#include "mainwnd/CVantrelDlg.h"

void CVantrelDlg::OnSetup() {}

void CVantrelDlg::OnRun() {}

void CVantrelDlg::OnToolbarStop() {}

void CVantrelDlg::StopRunner() {}
