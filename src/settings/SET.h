#pragma once
// The settings dialog, which is also the station's active settings record:
// the module model, the ports and their baud rates and the RF type.
#include "framework/CDialog.h"

#include <string>

class CVantrelDlg;

class SET : public CDialog {
public:
    explicit SET(CVantrelDlg* parent);

    CVantrelDlg* m_pMainWnd = nullptr;
    int m_nGpsComIndex = 0;
    int m_nMainComIndex = 0;
    int m_nPairComIndex = 0;
    std::string m_strGpsCom;
    std::string m_strMainCom;
    std::string m_strPairCom;
    int m_nGpsBaud = 0;
    int m_nMainBaud = 0;
    int m_nModel = 0;
    int m_nGpsBaudIndex = 0;
    int m_nMainBaudIndex = 0;
    int m_nRfType = -1;
};
