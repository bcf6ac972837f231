#pragma once
// The station's main window: a view of the station (vantrel::Station), which
// it drives from its handlers and paints from its events. It holds the
// settings dialog, the values its edits exchange, the satellite table that
// the sky view paints and the controls.
//
// Threads: handlers, timer ticks and modal dialogs run on the UI thread; the
// station's worker publishes its events on its own thread, and the window
// paints them through the dialog's locked state; the satellite table has its
// own lock.
#include "controls/CColorStatic.h"
#include "controls/CMapStatic.h"
#include "controls/SatChannel.h"
#include "framework/CDialog.h"
#include "mainwnd/CSerialDlg.h"
#include "mainwnd/RawPaneLimit.h"
#include "nmea/NmeaField.h"
#include "settings/SettingsOwner.h"
#include "settings/StationConfig.h"
#include "station/Station.h"
#include "station/StationListener.h"

#include <array>
#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SET;

namespace vantrel {
struct TestRun;
}

class CVantrelDlg : public CDialog, public vantrel::SettingsOwner, private vantrel::StationListener {
public:
    explicit CVantrelDlg(vantrel::IHost& host);
    ~CVantrelDlg() override;

    // The station this window shows and drives.
    vantrel::Station& Station() { return m_station; }
    const vantrel::Station& Station() const { return m_station; }

    // Status pane and raw pane, from either thread.
    void AppendStatus(const std::string& text);
    void AppendRaw(const std::string& text);

    // Config.ini into the settings dialog's record and the edits, and back.
    void LoadSettings();
    void SaveSettings();
    SET* Settings() const { return m_set.get(); }
    // The settings as the dialog's record and the edits hold them, and put
    // there: the one place where the window's values become the station's.
    vantrel::StationConfig ShownSettings() const;
    void ShowSettings(const vantrel::StationConfig& config);

    // A copy of the satellite table, taken under its lock.
    vantrel::SatTable SatelliteTable() const;
    // What the sky view marks: the table's twelve channels, or with every
    // system's talkers every satellite in view, labelled with its system.
    vantrel::SkyMarks SkySatellites() const;

    static vantrel::NmeaFields SplitNmeaFields(std::string_view sentence);

    // The next module's serial number, asked of the operator or the scanner
    // until `check` accepts one; none when the operator cancels. UI thread.
    std::optional<std::string> AskSerial(const CSerialDlg::Check& check);
    // The verdict of a module tested, large and coloured under the other
    // controls, with its serial number and reason; it stays until
    // ClearVerdict. UI thread.
    void ShowVerdict(const vantrel::TestRun& run);
    void ClearVerdict();

    // Handlers routed by the message map.
    void OnStart();
    void OnStop();
    void SendCommand();
    void OnContinue();
    void OnPause();
    void OnSetup();
    void OnRun();
    void OnToolbarStop();
    void OnDel();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool PreTranslateMessage(const Msg& msg) override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    void OnSysCommand(unsigned command) override;
    bool OnCmdMsg(Notify code, int id) override;

private:
    // Tests set up states that the operator cannot make at once.
    friend class CVantrelDlgTestPeer;

    // What the settings dialog tells its owner.
    void OfferHotStart(bool offered) override;
    void StopRunForNewSettings() override;
    void SettingsAccepted() override;
    void StoredPortMissing(const std::string& port, const std::string& name) override;

    // What the station tells its views.
    void OnStatus(const vantrel::StatusLine& line) override;
    void OnInfo(const std::string& text) override;
    void OnAlert(const std::string& text) override;
    void OnRaw(const std::string& text) override;
    void OnSent(const std::string& text) override;
    void OnPhase(vantrel::StationPhase phase) override;
    void OnReceiver(const vantrel::ReceiverState& state, unsigned updated) override;
    void OnRestarting() override;
    void OnTrial(const vantrel::TrialRecord& record, const vantrel::TrialTotals& totals) override;
    void OnTestEnded(vantrel::TestOutcome outcome) override;
    void OnRunEnded(const vantrel::TestRun& run) override;
    void OnConsoleReply(const vantrel::ConsoleReply& reply) override;

    void ShowOutcome(const std::string& text, COLORREF colour);
    // Before a module's test: the plan read (a refused one is said and no
    // test starts) and, when the plan asks, its serial number; false when
    // no test is to start.
    bool TakeModule();

    // The sentence handlers, in the order of the receiver's table, paint
    // what a piece updated.
    void OnPglorFix(const vantrel::ReceiverState& state, unsigned updated);
    void OnGga(const vantrel::ReceiverState& state, unsigned updated);
    void OnRmc(const vantrel::ReceiverState& state, unsigned updated);
    void OnGsa(const vantrel::ReceiverState& state, unsigned updated);
    void OnGsv(const vantrel::ReceiverState& state, unsigned updated);
    void PaintSatellitesCleared();
    void UpdatePowerVerdict(const vantrel::ReceiverState& state);
    void MarkSky(const vantrel::ReceiverState& state);

    std::unique_ptr<SET> m_set;
    // The missing stored ports already told of in the status pane.
    std::vector<std::string> m_missingPortsTold;
    // Exchanged with the window's edits and boxes on the UI thread.
    int m_startType = 0;
    int m_testTimes = 0;
    int m_timeLimit = 0;
    int m_saveLog = 0;
    std::atomic<bool> m_showRaw{true};
    std::atomic<vantrel::StationPhase> m_shownPhase{vantrel::StationPhase::Idle};
    vantrel::RawPaneLimit m_rawPane;

    mutable std::mutex m_satMutex;
    vantrel::SatTable m_satChannels;
    vantrel::SkyMarks m_skyMarks;

    CColorStatic m_sendInfo;
    CMapStatic m_skyView;
    CColorStatic m_fixState;
    std::array<CColorStatic, 12> m_cnoText;
    std::array<CColorStatic, 12> m_channelLabel;
    std::array<CColorStatic, 12> m_svText;

    // Last: it ends its worker, which paints through the members above,
    // before they go.
    vantrel::Station m_station;
};
