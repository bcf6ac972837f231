#pragma once
// The settings dialog, which is also the station's active settings record:
// the module model, the ports and their baud rates, the RF type, which
// talkers the receiver reads and how a module of another make is restarted.
//
// While the dialog is open it works on its own copy of the record: the
// record, which a running session reads, changes only on OK, so Cancel
// leaves the settings and the session as they were.
#include "framework/CDialog.h"
#include "settings/SettingsOwner.h"
#include "settings/StationConfig.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
struct ModuleModel;
}

class SET : public CDialog {
public:
    // Where the port lists come from; the serial port discovery unless a
    // test hands in its own tables.
    struct PortSources {
        std::function<std::vector<std::string>()> com;
        std::function<std::vector<std::string>()> virtualGps;
        std::function<std::vector<std::string>()> virtualPair;
        // What the system tells about a port, for its tool tip; empty: nothing.
        std::function<std::string(const std::string& port)> describe;
    };

    // The dialog opens over `parent`; `owner` is told what OK changes.
    SET(CDialog& parent, vantrel::SettingsOwner& owner);
    void SetPortSources(PortSources sources) { m_sources = std::move(sources); }

    // Refills the port lists and shows the controls of the model selected
    // in the dialog.
    void ApplyModelLayout();

    // The active settings record.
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
    // 1: every system's talkers; 0: GP alone.
    int m_bAllTalkers = 0;
    // How a module of another make is restarted: the protocol's key (none:
    // SiRF, never chosen) and the Custom protocol's texts, warm, cold, hot.
    std::optional<std::string> m_strRestart;
    vantrel::CustomRestart m_restartTexts;

    // The record's part of the station's settings, filled into `config`:
    // what the record does not hold (the test's values, the job) stays.
    vantrel::StationConfig Record(vantrel::StationConfig config = {}) const;
    // The record holds the record's part of `config`; a port without a
    // name keeps the name the record held.
    void TakeRecord(const vantrel::StationConfig& config);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCmdMsg(Notify code, int id) override;

private:
    void OnModelChanged();
    void OnPortOrBaudChanged();
    void OnRestartChanged();
    void ShowRestartControls(const vantrel::ModuleModel& model);
    // Whether every Custom text of the working copy stands for bytes; else
    // the dialog shows the first wrong one and says so.
    bool CustomTextsValid();
    void FillList(int id, const std::function<std::vector<std::string>()>& source);
    void TakePortNamesAndBauds();
    void SelectStoredPorts();

    vantrel::SettingsOwner& m_owner;
    PortSources m_sources;
    // The record's values as the dialog shows and edits them.
    vantrel::StationConfig m_edit;
    // What changed while the dialog was open: OK stops a run before the
    // record changes under it.
    bool m_portsChanged = false;
    bool m_modelChanged = false;
    // The start type whose Custom text the text field shows.
    int m_shownRestartText = static_cast<int>(vantrel::StartType::Warm);
};
