#include "settings/SET.h"

#include "framework/CDataExchange.h"
#include "mainwnd/CVantrelDlg.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"
#include "serial/CMySerial.h"

#include <cstdlib>
#include <initializer_list>

namespace {

// A baud list's shown text as a number; an empty list reads as 0.
void DDX_BaudText(CDataExchange* pDX, int id, int& value)
{
    if (pDX->m_bSaveAndValidate)
        value = std::atoi(pDX->m_pDlgWnd->GetDlgItemText(id).c_str());
}

void ShowItems(CDialog& dlg, std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        dlg.ShowItem(id, show);
}

} // namespace

SET::SET(CVantrelDlg* parent)
    : CDialog(parent->Host(), SettingsDialogTemplate(), parent),
      m_parentWindow(parent),
      m_sources{&CMySerial::ListComPorts, &CMySerial::ListVirtualGpsPorts, &CMySerial::ListVirtualPairPorts}
{
}

bool SET::OnCmdMsg(Notify code, int id)
{
    static const MessageEntry<SET> kMessageMap[] = {
        {Notify::SelChange, IDC_SET_MODEL, &SET::OnModelChanged},
        {Notify::SelChange, IDC_SET_GPSCOM, &SET::OnPortOrBaudChanged},
        {Notify::SelChange, IDC_SET_MAINCOM, &SET::OnPortOrBaudChanged},
        {Notify::SelChange, IDC_SET_GPSBAUD, &SET::OnPortOrBaudChanged},
        {Notify::SelChange, IDC_SET_MAINBAUD, &SET::OnPortOrBaudChanged},
    };
    return DispatchMessageMap<SET>(kMessageMap, *this, code, id);
}

void SET::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_SET_GPSCOM, m_nGpsComIndex);
    DDX_CBIndex(pDX, IDC_SET_MAINCOM, m_nMainComIndex);
    DDX_CBIndex(pDX, IDC_SET_PAIRCOM, m_nPairComIndex);
    DDX_BaudText(pDX, IDC_SET_GPSBAUD, m_nGpsBaud);
    DDX_BaudText(pDX, IDC_SET_MAINBAUD, m_nMainBaud);
    DDX_CBIndex(pDX, IDC_SET_MODEL, m_nModel);
    DDX_CBIndex(pDX, IDC_SET_GPSBAUD, m_nGpsBaudIndex);
    DDX_CBIndex(pDX, IDC_SET_MAINBAUD, m_nMainBaudIndex);
    DDX_CBIndex(pDX, IDC_SET_RFTYPE, m_nRfType);
}

void SET::FillList(int id, const std::function<std::vector<std::string>()>& source)
{
    for (const auto& name : source())
        AddString(id, name);
}

void SET::ApplyModelLayout()
{
    ResetContent(IDC_SET_GPSCOM);
    ResetContent(IDC_SET_MAINCOM);
    ResetContent(IDC_SET_PAIRCOM);

    const auto mainRow = {IDC_SET_MAINCOM, IDC_SET_MAINCOM_LABEL, IDC_SET_MAINBAUD_LABEL, IDC_SET_MAINBAUD};
    const auto pairAndRf = {IDC_SET_PAIRCOM, IDC_SET_PAIRCOM_LABEL, IDC_SET_RFTYPE_LABEL, IDC_SET_RFTYPE};
    switch (m_nModel) {
    case 0:
    case 2:
    case 4:
        FillList(IDC_SET_GPSCOM, m_sources.com);
        FillList(IDC_SET_MAINCOM, m_sources.com);
        SetCurSel(IDC_SET_GPSCOM, m_nGpsComIndex);
        SetCurSel(IDC_SET_MAINCOM, m_nMainComIndex);
        ShowItems(*this, mainRow, true);
        ShowItems(*this, pairAndRf, false);
        break;
    case 1:
        FillList(IDC_SET_GPSCOM, m_sources.com);
        SetCurSel(IDC_SET_GPSCOM, m_nGpsComIndex);
        ShowItems(*this, mainRow, false);
        ShowItems(*this, pairAndRf, false);
        break;
    case 3:
        FillList(IDC_SET_GPSCOM, m_sources.virtualGps);
        FillList(IDC_SET_MAINCOM, m_sources.com);
        FillList(IDC_SET_PAIRCOM, m_sources.virtualPair);
        SetCurSel(IDC_SET_GPSCOM, m_nGpsComIndex);
        SetCurSel(IDC_SET_MAINCOM, m_nMainComIndex);
        SetCurSel(IDC_SET_PAIRCOM, m_nPairComIndex);
        ShowItems(*this, mainRow, true);
        ShowItems(*this, pairAndRf, true);
        break;
    default:
        break;
    }
}

void SET::TakePortNamesAndBauds()
{
    m_strGpsCom = GetDlgItemText(IDC_SET_GPSCOM);
    m_strMainCom = GetDlgItemText(IDC_SET_MAINCOM);
    m_strPairCom = GetDlgItemText(IDC_SET_PAIRCOM);
    m_nGpsBaud = std::atoi(GetDlgItemText(IDC_SET_GPSBAUD).c_str());
    m_nMainBaud = std::atoi(GetDlgItemText(IDC_SET_MAINBAUD).c_str());
}

bool SET::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pMainWnd = m_parentWindow;
    SetCurSel(IDC_SET_MODEL, m_nModel);
    SetCurSel(IDC_SET_RFTYPE, m_nRfType);
    SetCurSel(IDC_SET_GPSBAUD, m_nGpsBaudIndex);
    SetCurSel(IDC_SET_MAINBAUD, m_nMainBaudIndex);
    ApplyModelLayout();
    UpdateData(true);
    // From here on the record describes what the dialog shows, also when
    // the operator cancels.
    TakePortNamesAndBauds();
    return true;
}

void SET::OnPortOrBaudChanged()
{
    UpdateData(true);
    m_pMainWnd->OnToolbarStop();
    UpdateData(false);
}

void SET::OnModelChanged()
{
    UpdateData(true);
    ApplyModelLayout();
    if (m_nModel == 3) {
        if (m_pMainWnd->FindStringPrefix(IDC_STARTTYPE, "HOT") < 0)
            m_pMainWnd->AddString(IDC_STARTTYPE, "HOT");
    } else {
        m_pMainWnd->DeleteString(IDC_STARTTYPE, 2);
    }
    m_pMainWnd->OnToolbarStop();
    UpdateData(false);
}

void SET::OnOK()
{
    UpdateData(true);
    m_pMainWnd->m_settingsDone = true;
    TakePortNamesAndBauds();
    m_pMainWnd->SaveSettings();
    CDialog::OnOK();
}
