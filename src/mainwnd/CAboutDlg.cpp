#include "mainwnd/CAboutDlg.h"

#include "res/DialogTemplates.h"

using vantrel::AboutDialogTemplate;
using vantrel::IHost;

CAboutDlg::CAboutDlg(IHost& host, CDialog* parent) : CDialog(host, AboutDialogTemplate(), parent) {}
