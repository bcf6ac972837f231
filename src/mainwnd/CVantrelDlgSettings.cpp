// Config.ini (see StationConfig): loading it into the record and saving
// the record; what the settings dialog tells the window.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"
#include "settings/SET.h"
#include "settings/StationConfig.h"

#include <algorithm>

namespace {
const char* const kAllTalkers = "ALL";
const char* const kGpTalkers = "GP";
}

void CVantrelDlg::LoadSettings()
{
    std::lock_guard lock(m_iniMutex);
    m_ini.SetFile("Config.ini");
    // Such a file is not rewritten either: nothing of it is lost. A note,
    // not a failure: the station runs on its defaults.
    if (const std::string problem = m_ini.Problem(); !problem.empty())
        AppendStatus("[INFO] Config.ini could not be read, the defaults are used: " + problem);
    const StationConfig config = StationConfig::Read(m_ini);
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
    m_jobId = config.jobId;
    // A file without the key reads GP alone and is written without it until
    // every talker is chosen.
    m_talkersStored = config.talkers.has_value();
    set.m_bAllTalkers = config.talkers == kAllTalkers ? 1 : 0;
    m_allTalkers = set.m_bAllTalkers != 0;
}

void CVantrelDlg::SaveSettings()
{
    m_startType = GetCurSel(IDC_STARTTYPE);
    if (!m_settingsSaved)
        return;
    std::lock_guard lock(m_iniMutex);
    m_ini.SetFile("Config.ini");
    const SET& set = *m_set;
    StationConfig config;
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
    if (m_talkersStored || set.m_bAllTalkers)
        config.talkers = set.m_bAllTalkers ? kAllTalkers : kGpTalkers;
    if (!config.Write(m_ini)) {
        // Said once until a save succeeds again, not at every OK and close.
        if (!m_saveFailureShown)
            AppendStatus("[FAIL] Config.ini could not be saved: " + m_ini.GetPath());
        m_saveFailureShown = true;
        return;
    }
    m_saveFailureShown = false;
    m_talkersStored = config.talkers.has_value();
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
    m_allTalkers = m_set->m_bAllTalkers != 0;
    m_settingsDone = true;
    SaveSettings();
}
