// The settings: the station's value shown in the settings dialog's record
// and the window's edits, and taken back from them; what the settings
// dialog tells the window.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"
#include "settings/SET.h"

#include <algorithm>

void CVantrelDlg::LoadSettings()
{
    m_station.LoadSettings();
    ShowSettings(m_station.Settings());
    // A name that the file lacks keeps the one the record held.
    m_station.SetSettings(ShownSettings());
}

void CVantrelDlg::SaveSettings()
{
    m_startType = GetCurSel(IDC_STARTTYPE);
    m_station.SetSettings(ShownSettings());
    m_station.SaveSettings();
}

void CVantrelDlg::ShowSettings(const StationConfig& config)
{
    SET& set = *m_set;
    m_testTimes = config.testTimes;
    m_timeLimit = config.fixTimeout;
    m_startType = config.startType;
    set.m_nGpsComIndex = config.portIndex[0];
    set.m_nMainComIndex = config.portIndex[1];
    set.m_nPairComIndex = config.portIndex[2];
    // A stored name is the port chosen; the dialog finds it in its lists.
    set.m_strGpsCom = config.portName[0].value_or(set.m_strGpsCom);
    set.m_strMainCom = config.portName[1].value_or(set.m_strMainCom);
    set.m_strPairCom = config.portName[2].value_or(set.m_strPairCom);
    set.m_nGpsBaudIndex = config.gpsBaudIndex;
    set.m_nMainBaudIndex = config.mainBaudIndex;
    set.m_nGpsBaud = config.gpsBaud;
    set.m_nMainBaud = config.mainBaud;
    set.m_nModel = config.model;
    set.m_nRfType = config.rfType;
    m_saveLog = config.saveLog ? 1 : 0;
    set.m_bAllTalkers = config.AllTalkers() ? 1 : 0;
}

StationConfig CVantrelDlg::ShownSettings() const
{
    const SET& set = *m_set;
    // What the window does not show (the job, the talkers' key) stays.
    StationConfig config = m_station.Settings();
    config.testTimes = m_testTimes;
    config.fixTimeout = m_timeLimit;
    config.startType = m_startType;
    config.model = set.m_nModel;
    config.rfType = set.m_nRfType;
    config.portIndex = {set.m_nGpsComIndex, set.m_nMainComIndex, set.m_nPairComIndex};
    config.portName = {set.m_strGpsCom, set.m_strMainCom, set.m_strPairCom};
    config.gpsBaudIndex = set.m_nGpsBaudIndex;
    config.mainBaudIndex = set.m_nMainBaudIndex;
    config.gpsBaud = set.m_nGpsBaud;
    config.mainBaud = set.m_nMainBaud;
    config.saveLog = m_saveLog != 0;
    StationConfig::ChooseTalkers(config, set.m_bAllTalkers != 0);
    return config;
}

void CVantrelDlg::StoredPortMissing(const std::string& port, const std::string& name)
{
    const std::string text = "[INFO] " + port + " port " + name + " is not present; please select a COM port.";
    // Each Setup refills the lists: a port that stays away is told of once.
    if (std::find(m_missingPortsTold.begin(), m_missingPortsTold.end(), text) != m_missingPortsTold.end())
        return;
    m_missingPortsTold.push_back(text);
    AppendStatus(text);
}

void CVantrelDlg::OfferHotStart(bool offered)
{
    if (!offered)
        DeleteString(IDC_STARTTYPE, 2);
    else if (FindStringPrefix(IDC_STARTTYPE, "HOT") < 0)
        AddString(IDC_STARTTYPE, "HOT");
}

void CVantrelDlg::StopRunForNewSettings()
{
    OnToolbarStop();
}

void CVantrelDlg::SettingsAccepted()
{
    m_station.AcceptSettings(ShownSettings());
}
