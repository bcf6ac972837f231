// The settings: the station's value shown in the settings dialog's record
// and the window's edits, and taken back from them; what the settings
// dialog tells the window.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"
#include "settings/SET.h"

#include <algorithm>

using vantrel::StationConfig;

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
    m_testTimes = config.testTimes;
    m_timeLimit = config.fixTimeout;
    m_startType = config.startType;
    m_saveLog = config.saveLog ? 1 : 0;
    m_set->TakeRecord(config);
}

StationConfig CVantrelDlg::ShownSettings() const
{
    // What the window does not show (the job, the talkers' key) stays.
    StationConfig config = m_set->Record(m_station.Settings());
    config.testTimes = m_testTimes;
    config.fixTimeout = m_timeLimit;
    config.startType = m_startType;
    config.saveLog = m_saveLog != 0;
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
