#pragma once
// The settings dialog, which is also the station's active settings record:
// the module model, the ports and their baud rates and the RF type.
#include "framework/CDialog.h"

#include <functional>
#include <string>
#include <vector>

class CVantrelDlg;

class SET : public CDialog {
public:
    // Where the port lists come from; the serial port discovery unless a
    // test hands in its own tables.
    struct PortSources {
        std::function<std::vector<std::string>()> com;
        std::function<std::vector<std::string>()> virtualGps;
        std::function<std::vector<std::string>()> virtualPair;
    };

    explicit SET(CVantrelDlg* parent);
    void SetPortSources(PortSources sources) { m_sources = std::move(sources); }

    // Refills the port lists and shows the controls of the selected model.
    void ApplyModelLayout();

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

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCmdMsg(Notify code, int id) override;

private:
    void OnModelChanged();
    void OnPortOrBaudChanged();
    void FillList(int id, const std::function<std::vector<std::string>()>& source);
    void TakePortNamesAndBauds();

    CVantrelDlg* m_parentWindow;
    PortSources m_sources;
};
