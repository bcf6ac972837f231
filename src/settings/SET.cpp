#include "settings/SET.h"

#include "framework/CDataExchange.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"
#include "serial/CMySerial.h"
#include "settings/ModuleModel.h"
#include "settings/StationConfig.h"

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

SET::SET(CDialog& parent, SettingsOwner& owner)
    : CDialog(parent.Host(), SettingsDialogTemplate(), &parent),
      m_owner(owner),
      m_sources{&CMySerial::ListComPorts, &CMySerial::ListVirtualGpsPorts, &CMySerial::ListVirtualPairPorts,
                &CMySerial::DescribePort}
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
    DDX_CBIndex(pDX, IDC_SET_GPSCOM, m_choice.gpsComIndex);
    DDX_CBIndex(pDX, IDC_SET_MAINCOM, m_choice.mainComIndex);
    DDX_CBIndex(pDX, IDC_SET_PAIRCOM, m_choice.pairComIndex);
    DDX_BaudText(pDX, IDC_SET_GPSBAUD, m_choice.gpsBaud);
    DDX_BaudText(pDX, IDC_SET_MAINBAUD, m_choice.mainBaud);
    DDX_CBIndex(pDX, IDC_SET_MODEL, m_choice.model);
    DDX_CBIndex(pDX, IDC_SET_GPSBAUD, m_choice.gpsBaudIndex);
    DDX_CBIndex(pDX, IDC_SET_MAINBAUD, m_choice.mainBaudIndex);
    DDX_CBIndex(pDX, IDC_SET_RFTYPE, m_choice.rfType);
    DDX_Check(pDX, IDC_SET_TALKERS, m_choice.allTalkers);
}

SET::Choice SET::ActiveChoice() const
{
    return Choice{m_nGpsComIndex, m_nMainComIndex, m_nPairComIndex, m_strGpsCom,
                  m_strMainCom,   m_strPairCom,    m_nGpsBaud,      m_nMainBaud,
                  m_nModel,       m_nGpsBaudIndex, m_nMainBaudIndex, m_nRfType,
                  m_bAllTalkers};
}

void SET::MakeActive(const Choice& choice)
{
    m_nGpsComIndex = choice.gpsComIndex;
    m_nMainComIndex = choice.mainComIndex;
    m_nPairComIndex = choice.pairComIndex;
    m_strGpsCom = choice.gpsCom;
    m_strMainCom = choice.mainCom;
    m_strPairCom = choice.pairCom;
    m_nGpsBaud = choice.gpsBaud;
    m_nMainBaud = choice.mainBaud;
    m_nModel = choice.model;
    m_nGpsBaudIndex = choice.gpsBaudIndex;
    m_nMainBaudIndex = choice.mainBaudIndex;
    m_nRfType = choice.rfType;
    m_bAllTalkers = choice.allTalkers;
}

void SET::FillList(int id, const std::function<std::vector<std::string>()>& source)
{
    // Two adapters of one kind differ in their serial numbers and by-id
    // names: each entry's tool tip tells them.
    for (const auto& name : source()) {
        const int index = AddString(id, name);
        if (m_sources.describe)
            SetItemTip(id, index, m_sources.describe(name));
    }
}

void SET::ApplyModelLayout()
{
    ResetContent(IDC_SET_GPSCOM);
    ResetContent(IDC_SET_MAINCOM);
    ResetContent(IDC_SET_PAIRCOM);

    const auto mainRow = {IDC_SET_MAINCOM, IDC_SET_MAINCOM_LABEL, IDC_SET_MAINBAUD_LABEL, IDC_SET_MAINBAUD};
    const auto pairAndRf = {IDC_SET_PAIRCOM, IDC_SET_PAIRCOM_LABEL, IDC_SET_RFTYPE_LABEL, IDC_SET_RFTYPE};
    // A number outside the model list keeps the lists empty and the rows as they were.
    const ModuleModel* model = ModuleModel::OfIndex(m_choice.model);
    if (!model)
        return;
    const bool virtualPorts = model->UsesPair();
    FillList(IDC_SET_GPSCOM, virtualPorts ? m_sources.virtualGps : m_sources.com);
    SetCurSel(IDC_SET_GPSCOM, m_choice.gpsComIndex);
    if (model->UsesMain()) {
        FillList(IDC_SET_MAINCOM, m_sources.com);
        SetCurSel(IDC_SET_MAINCOM, m_choice.mainComIndex);
    }
    if (model->UsesPair()) {
        FillList(IDC_SET_PAIRCOM, m_sources.virtualPair);
        SetCurSel(IDC_SET_PAIRCOM, m_choice.pairComIndex);
    }
    ShowItems(*this, mainRow, model->UsesMain());
    ShowItems(*this, pairAndRf, model->UsesPair());
}

void SET::TakePortNamesAndBauds()
{
    m_choice.gpsCom = GetDlgItemText(IDC_SET_GPSCOM);
    m_choice.mainCom = GetDlgItemText(IDC_SET_MAINCOM);
    m_choice.pairCom = GetDlgItemText(IDC_SET_PAIRCOM);
    m_choice.gpsBaud = std::atoi(GetDlgItemText(IDC_SET_GPSBAUD).c_str());
    m_choice.mainBaud = std::atoi(GetDlgItemText(IDC_SET_MAINBAUD).c_str());
}

bool SET::OnInitDialog()
{
    m_choice = ActiveChoice();
    m_portsChanged = false;
    m_modelChanged = false;
    CDialog::OnInitDialog();
    // A model's place in the list is its index, which Config.ini keeps.
    ResetContent(IDC_SET_MODEL);
    for (const ModuleModel& model : ModuleModel::All())
        AddString(IDC_SET_MODEL, model.name);
    SetCurSel(IDC_SET_MODEL, m_choice.model);
    SetCurSel(IDC_SET_RFTYPE, m_choice.rfType);
    SetCurSel(IDC_SET_GPSBAUD, m_choice.gpsBaudIndex);
    SetCurSel(IDC_SET_MAINBAUD, m_choice.mainBaudIndex);
    ApplyModelLayout();
    SelectStoredPorts();
    UpdateData(true);
    // From here on the choice describes what the dialog shows.
    TakePortNamesAndBauds();
    return true;
}

// The lists are filled afresh each time the dialog opens: a stored port
// name picks its entry wherever it now stands.
void SET::SelectStoredPorts()
{
    const ModuleModel* model = ModuleModel::OfIndex(m_choice.model);
    if (!model)
        return;
    const struct {
        int id;
        bool shown;
        int index;
        const std::string& name;
        const char* port;
    } ports[] = {
        {IDC_SET_GPSCOM, true, m_choice.gpsComIndex, m_choice.gpsCom, "GPS COM"},
        {IDC_SET_MAINCOM, model->UsesMain(), m_choice.mainComIndex, m_choice.mainCom, "Main COM"},
        {IDC_SET_PAIRCOM, model->UsesPair(), m_choice.pairComIndex, m_choice.pairCom, "PAIR COM"},
    };
    for (const auto& port : ports) {
        if (!port.shown)
            continue;
        std::vector<std::string> list;
        for (int i = 0; i < GetCount(port.id); ++i)
            list.push_back(GetLBText(port.id, i));
        const StationConfig::PortChoice choice = StationConfig::ChoosePort(list, port.index, port.name);
        SetCurSel(port.id, choice.index);
        if (choice.missing)
            m_owner.StoredPortMissing(port.port, port.name);
    }
}

void SET::OnPortOrBaudChanged()
{
    UpdateData(true);
    m_portsChanged = true;
    UpdateData(false);
}

void SET::OnModelChanged()
{
    UpdateData(true);
    ApplyModelLayout();
    m_modelChanged = true;
    UpdateData(false);
}

void SET::OfferStartTypesOfModel()
{
    const ModuleModel* model = ModuleModel::OfIndex(m_choice.model);
    m_owner.OfferHotStart(model && model->offersHot);
}

void SET::OnOK()
{
    UpdateData(true);
    TakePortNamesAndBauds();
    if (m_modelChanged)
        OfferStartTypesOfModel();
    // A run reads the record while it goes on: it ends before the record
    // changes under it.
    if (m_portsChanged || m_modelChanged)
        m_owner.StopRunForNewSettings();
    MakeActive(m_choice);
    m_owner.SettingsAccepted();
    CDialog::OnOK();
}
