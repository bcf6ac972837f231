#pragma once
// The about box: the program's name, version and what it is.
#include "framework/CDialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg(vantrel::IHost& host, CDialog* parent);
};
