#include "settings/SET.h"

#include "framework/CDataExchange.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"
#include "serial/CMySerial.h"
#include "settings/ModuleModel.h"
#include "settings/StationConfig.h"

#include <cstdlib>
#include <initializer_list>
#include <iterator>

using vantrel::ModuleModel;
using vantrel::SettingsDialogTemplate;
using vantrel::SettingsOwner;
using vantrel::StationConfig;

namespace {

// A baud list's shown text as a number; an empty list reads as 0.
void DDX_BaudText(CDataExchange* pDX, int id, int& value)
{
    if (pDX->m_bSaveAndValidate)
        value = std::atoi(pDX->m_pDlgWnd->GetDlgItemText(id).c_str());
}

// The talkers box: checked for every system's talkers.
void DDX_Talkers(CDataExchange* pDX, int id, StationConfig& config)
{
    int all = config.AllTalkers() ? 1 : 0;
    DDX_Check(pDX, id, all);
    if (pDX->m_bSaveAndValidate)
        StationConfig::ChooseTalkers(config, all != 0);
}

// The protocol list: the protocols at their places in the table.
int ProtocolIndex(const StationConfig& config)
{
    return static_cast<int>(&config.Protocol() - vantrel::RestartProtocol::All().data());
}

void DDX_Restart(CDataExchange* pDX, int id, StationConfig& config)
{
    int index = ProtocolIndex(config);
    DDX_CBIndex(pDX, id, index);
    if (pDX->m_bSaveAndValidate && index >= 0)
        StationConfig::ChooseRestart(config, vantrel::RestartProtocol::All()[index].key);
}

bool IsCustom(const StationConfig& config)
{
    return config.Protocol().id == vantrel::RestartProtocol::Id::Custom;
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
        {Notify::SelChange, IDC_SET_RESTART, &SET::OnRestartChanged},
        {Notify::SelChange, IDC_SET_RESTART_TYPE, &SET::OnRestartChanged},
    };
    return DispatchMessageMap<SET>(kMessageMap, *this, code, id);
}

void SET::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_SET_GPSCOM, m_edit.portIndex[0]);
    DDX_CBIndex(pDX, IDC_SET_MAINCOM, m_edit.portIndex[1]);
    DDX_CBIndex(pDX, IDC_SET_PAIRCOM, m_edit.portIndex[2]);
    DDX_BaudText(pDX, IDC_SET_GPSBAUD, m_edit.gpsBaud);
    DDX_BaudText(pDX, IDC_SET_MAINBAUD, m_edit.mainBaud);
    DDX_CBIndex(pDX, IDC_SET_MODEL, m_edit.model);
    DDX_CBIndex(pDX, IDC_SET_GPSBAUD, m_edit.gpsBaudIndex);
    DDX_CBIndex(pDX, IDC_SET_MAINBAUD, m_edit.mainBaudIndex);
    DDX_CBIndex(pDX, IDC_SET_RFTYPE, m_edit.rfType);
    DDX_Talkers(pDX, IDC_SET_TALKERS, m_edit);
    DDX_Restart(pDX, IDC_SET_RESTART, m_edit);
    // The text field holds the text of the start type it has shown so far:
    // it is taken before the start-type list says which one it shows next.
    DDX_Text(pDX, IDC_SET_RESTART_TEXT, m_edit.restartTexts[m_shownRestartText]);
    DDX_CBIndex(pDX, IDC_SET_RESTART_TYPE, m_shownRestartText);
}

StationConfig SET::Record(StationConfig config) const
{
    config.portIndex = {m_nGpsComIndex, m_nMainComIndex, m_nPairComIndex};
    config.portName = {m_strGpsCom, m_strMainCom, m_strPairCom};
    config.gpsBaud = m_nGpsBaud;
    config.mainBaud = m_nMainBaud;
    config.model = m_nModel;
    config.gpsBaudIndex = m_nGpsBaudIndex;
    config.mainBaudIndex = m_nMainBaudIndex;
    config.rfType = m_nRfType;
    StationConfig::ChooseTalkers(config, m_bAllTalkers != 0);
    config.restart = m_strRestart;
    config.restartTexts = m_restartTexts;
    return config;
}

void SET::TakeRecord(const StationConfig& config)
{
    m_nGpsComIndex = config.portIndex[0];
    m_nMainComIndex = config.portIndex[1];
    m_nPairComIndex = config.portIndex[2];
    // A stored name is the port chosen; the dialog finds it in its lists.
    m_strGpsCom = config.portName[0].value_or(m_strGpsCom);
    m_strMainCom = config.portName[1].value_or(m_strMainCom);
    m_strPairCom = config.portName[2].value_or(m_strPairCom);
    m_nGpsBaud = config.gpsBaud;
    m_nMainBaud = config.mainBaud;
    m_nModel = config.model;
    m_nGpsBaudIndex = config.gpsBaudIndex;
    m_nMainBaudIndex = config.mainBaudIndex;
    m_nRfType = config.rfType;
    m_bAllTalkers = config.AllTalkers() ? 1 : 0;
    m_strRestart = config.restart;
    m_restartTexts = config.restartTexts;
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
    const ModuleModel* model = ModuleModel::OfIndex(m_edit.model);
    if (!model)
        return;
    const bool virtualPorts = model->UsesPair();
    FillList(IDC_SET_GPSCOM, virtualPorts ? m_sources.virtualGps : m_sources.com);
    SetCurSel(IDC_SET_GPSCOM, m_edit.portIndex[0]);
    if (model->UsesMain()) {
        FillList(IDC_SET_MAINCOM, m_sources.com);
        SetCurSel(IDC_SET_MAINCOM, m_edit.portIndex[1]);
    }
    if (model->UsesPair()) {
        FillList(IDC_SET_PAIRCOM, m_sources.virtualPair);
        SetCurSel(IDC_SET_PAIRCOM, m_edit.portIndex[2]);
    }
    ShowItems(*this, mainRow, model->UsesMain());
    ShowItems(*this, pairAndRf, model->UsesPair());
    ShowRestartControls(*model);
}

void SET::ShowRestartControls(const ModuleModel& model)
{
    const bool chooses = model.ChoosesProtocol();
    ShowItems(*this, {IDC_SET_RESTART_LABEL, IDC_SET_RESTART}, chooses);
    ShowItems(*this, {IDC_SET_RESTART_TYPE, IDC_SET_RESTART_TEXT}, chooses && IsCustom(m_edit));
}

void SET::TakePortNamesAndBauds()
{
    m_edit.portName = {GetDlgItemText(IDC_SET_GPSCOM), GetDlgItemText(IDC_SET_MAINCOM),
                       GetDlgItemText(IDC_SET_PAIRCOM)};
    m_edit.gpsBaud = std::atoi(GetDlgItemText(IDC_SET_GPSBAUD).c_str());
    m_edit.mainBaud = std::atoi(GetDlgItemText(IDC_SET_MAINBAUD).c_str());
}

bool SET::OnInitDialog()
{
    m_edit = Record();
    m_portsChanged = false;
    m_modelChanged = false;
    m_shownRestartText = static_cast<int>(vantrel::StartType::Warm);
    CDialog::OnInitDialog();
    // A model's place in the list is its index, which Config.ini keeps.
    ResetContent(IDC_SET_MODEL);
    for (const ModuleModel& model : ModuleModel::All())
        AddString(IDC_SET_MODEL, model.name);
    SetCurSel(IDC_SET_MODEL, m_edit.model);
    ResetContent(IDC_SET_RESTART);
    for (const vantrel::RestartProtocol& protocol : vantrel::RestartProtocol::All())
        AddString(IDC_SET_RESTART, protocol.name);
    SetCurSel(IDC_SET_RESTART, ProtocolIndex(m_edit));
    SetCurSel(IDC_SET_RFTYPE, m_edit.rfType);
    SetCurSel(IDC_SET_GPSBAUD, m_edit.gpsBaudIndex);
    SetCurSel(IDC_SET_MAINBAUD, m_edit.mainBaudIndex);
    ApplyModelLayout();
    SelectStoredPorts();
    UpdateData(true);
    // From here on the working copy describes what the dialog shows.
    TakePortNamesAndBauds();
    return true;
}

// The lists are filled afresh each time the dialog opens: a stored port
// name picks its entry wherever it now stands.
void SET::SelectStoredPorts()
{
    const ModuleModel* model = ModuleModel::OfIndex(m_edit.model);
    if (!model)
        return;
    // In the order of the working copy's ports: GPS, Main, PAIR.
    const struct {
        int id;
        bool shown;
        const char* port;
    } ports[] = {
        {IDC_SET_GPSCOM, true, "GPS COM"},
        {IDC_SET_MAINCOM, model->UsesMain(), "Main COM"},
        {IDC_SET_PAIRCOM, model->UsesPair(), "PAIR COM"},
    };
    for (std::size_t p = 0; p < std::size(ports); ++p) {
        if (!ports[p].shown)
            continue;
        const int id = ports[p].id;
        const std::string name = m_edit.portName[p].value_or("");
        std::vector<std::string> list;
        for (int i = 0; i < GetCount(id); ++i)
            list.push_back(GetLBText(id, i));
        const StationConfig::PortChoice choice = StationConfig::ChoosePort(list, m_edit.portIndex[p], name);
        SetCurSel(id, choice.index);
        if (choice.missing)
            m_owner.StoredPortMissing(ports[p].port, name);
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

void SET::OnRestartChanged()
{
    UpdateData(true);
    if (const ModuleModel* model = ModuleModel::OfIndex(m_edit.model))
        ShowRestartControls(*model);
    UpdateData(false);
}

bool SET::CustomTextsValid()
{
    const ModuleModel* model = ModuleModel::OfIndex(m_edit.model);
    // Texts the dialog does not show are not the operator's concern now.
    if (!model || !model->ChoosesProtocol() || !IsCustom(m_edit))
        return true;
    for (int type = 0; type < static_cast<int>(m_edit.restartTexts.size()); ++type) {
        const std::string& text = m_edit.restartTexts[type];
        if (text.empty() || vantrel::RestartProtocol::FrameText(text))
            continue;
        m_shownRestartText = type;
        UpdateData(false);
        MessageBox("The " + GetLBText(IDC_SET_RESTART_TYPE, type) +
                       " restart text is not valid: after \"hex:\" give pairs of hex digits, else one line of text.",
                   Template().caption, MB_OK | MB_ICONEXCLAMATION);
        SetFocusItem(IDC_SET_RESTART_TEXT);
        return false;
    }
    return true;
}

void SET::OnOK()
{
    UpdateData(true);
    if (!CustomTextsValid())
        return;
    TakePortNamesAndBauds();
    // The model and its restart protocol decide whether HOT is offered.
    m_owner.OfferHotStart(m_edit.OffersHotStart());
    // A run reads the record while it goes on: it ends before the record
    // changes under it.
    if (m_portsChanged || m_modelChanged)
        m_owner.StopRunForNewSettings();
    TakeRecord(m_edit);
    m_owner.SettingsAccepted();
    CDialog::OnOK();
}
