#include "mainwnd/CAboutDlg.h"

#include "res/DialogTemplates.h"

CAboutDlg::CAboutDlg(IHost& host, CDialog* parent) : CDialog(host, AboutDialogTemplate(), parent) {}
