// The main window: start-up, data exchange, message routing, the Enter rule
// and the closing order.
#include "mainwnd/CVantrelDlg.h"

#include "framework/CDataExchange.h"
#include "mainwnd/CAboutDlg.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "settings/SET.h"

using vantrel::IHost;
using vantrel::LoadResString;
using vantrel::MainDialogTemplate;
using vantrel::SatTable;
using vantrel::SkyMarks;

namespace {

constexpr COLORREF kPaneBackground = RGB(204, 204, 153);
constexpr int kTtffTimer = 1;

const MessageEntry<CVantrelDlg> kMessageMap[] = {
    {Notify::Clicked, IDC_START, &CVantrelDlg::OnStart},
    {Notify::Clicked, IDC_STOP, &CVantrelDlg::OnStop},
    {Notify::Clicked, IDC_SEND, &CVantrelDlg::SendCommand},
    {Notify::Clicked, IDC_CONTINUE, &CVantrelDlg::OnContinue},
    {Notify::Clicked, IDC_PAUSE, &CVantrelDlg::OnPause},
    {Notify::Command, ID_TOOLBAR_SETUP, &CVantrelDlg::OnSetup},
    {Notify::Command, ID_TOOLBAR_RUN, &CVantrelDlg::OnRun},
    {Notify::Command, ID_TOOLBAR_STOP, &CVantrelDlg::OnToolbarStop},
    {Notify::Clicked, IDC_DEL, &CVantrelDlg::OnDel},
};

} // namespace

CVantrelDlg::CVantrelDlg(IHost& host)
    : CDialog(host, MainDialogTemplate()), m_rawPane(*this, IDC_RAW),
      // Where the station waits for its worker, the window goes on serving
      // its messages: an alert of the worker waits for them.
      m_station([this](const std::function<bool()>& done) { Host().WaitPumping(done); })
{
    m_skyView.SetChannelSource([this] { return SkySatellites(); });
    m_station.Subscribe(*this);
}

CVantrelDlg::~CVantrelDlg()
{
    // Normally ended by OnDestroy; a window that was never shown or closed
    // still must not leave its worker running.
    m_station.Close();
}

bool CVantrelDlg::OnCmdMsg(Notify code, int id)
{
    return DispatchMessageMap<CVantrelDlg>(kMessageMap, *this, code, id);
}

void CVantrelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SENDINFO, m_sendInfo);
    DDX_Control(pDX, IDC_SKYVIEW, m_skyView);
    DDX_Text(pDX, IDC_TESTTIMES, m_testTimes);
    DDX_Text(pDX, IDC_TIMELIMIT, m_timeLimit);
    DDX_Check(pDX, IDC_SAVELOG, m_saveLog);
    DDX_Control(pDX, IDC_FIXSTATE, m_fixState);
    for (int i = 0; i < kChannelCount; ++i) {
        DDX_Control(pDX, IDC_CNO_FIRST + i, m_cnoText[i]);
        DDX_Control(pDX, IDC_CH_FIRST + i, m_channelLabel[i]);
        DDX_Control(pDX, IDC_SV_FIRST + i, m_svText[i]);
    }
}

bool CVantrelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    const std::string aboutMenu = LoadResString(IDS_ABOUTBOX);
    if (!aboutMenu.empty())
        AppendSystemMenuItem(IDM_ABOUTBOX, aboutMenu);

    m_set = std::make_unique<SET>(*this, *this);

    SetItemBackColor(IDC_RAW, kPaneBackground);
    SetItemBackColor(IDC_STATUS, kPaneBackground);

    SetRange(IDC_AVGPOWER_BAR, 0, 60);
    SetPos(IDC_AVGPOWER_BAR, 0);
    for (int i = 0; i < kChannelCount; ++i) {
        SetRange(IDC_SIGNAL_FIRST + i, 0, 60);
        SetPos(IDC_SIGNAL_FIRST + i, 0);
    }
    ShowItem(IDC_CONTINUE, false);

    LoadSettings();
    if (m_station.Settings().OffersHotStart())
        OfferHotStart(true);
    SetCurSel(IDC_STARTTYPE, m_startType);
    EnableItem(IDC_STOP, false);
    m_station.OpenLog();

    UpdateData(false);
    return true;
}

bool CVantrelDlg::PreTranslateMessage(const Msg& msg)
{
    if (msg.type == MsgType::KeyDown && msg.key == Key::Return) {
        // Enter sends the command typed in the console and never presses a
        // default button or closes the window.
        if (msg.focusId == IDC_COMMAND && msg.inComboEdit)
            SendCommand();
        return true;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CVantrelDlg::OnSysCommand(unsigned command)
{
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(Host(), this);
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(command);
}

void CVantrelDlg::OnDestroy()
{
    UpdateData(true);
    m_station.Close();
    KillTimer(kTtffTimer);
    SaveSettings();
    CDialog::OnDestroy();
}

SatTable CVantrelDlg::SatelliteTable() const
{
    std::lock_guard lock(m_satMutex);
    return m_satChannels;
}

SkyMarks CVantrelDlg::SkySatellites() const
{
    std::lock_guard lock(m_satMutex);
    if (m_station.AllTalkers())
        return m_skyMarks;
    return SkyMarks(m_satChannels.begin(), m_satChannels.end());
}
