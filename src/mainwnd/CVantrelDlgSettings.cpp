// Config.ini: the fourteen keys of section [Setting], and Talkers after them;
// what the settings dialog tells the window.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"
#include "settings/SET.h"

namespace {
const char* const kSection = "Setting";
const char* const kAllTalkers = "ALL";
const char* const kGpTalkers = "GP";
}

void CVantrelDlg::LoadSettings()
{
    std::lock_guard lock(m_iniMutex);
    m_ini.SetFile("Config.ini");
    SET& set = *m_set;
    m_testTimes = m_ini.GetInt(kSection, "TestTimes", 1);
    m_timeLimit = m_ini.GetInt(kSection, "FixTimeout", 45);
    m_startType = m_ini.GetInt(kSection, "Starttype", 2);
    set.m_nGpsComIndex = m_ini.GetInt(kSection, "DCOM1", 0);
    set.m_nMainComIndex = m_ini.GetInt(kSection, "DCOM2", 1);
    set.m_nPairComIndex = m_ini.GetInt(kSection, "DCOM3", 2);
    set.m_nGpsBaudIndex = m_ini.GetInt(kSection, "BRLindex", 0);
    set.m_nMainBaudIndex = m_ini.GetInt(kSection, "BRRindex", 0);
    set.m_nGpsBaud = m_ini.GetInt(kSection, "LBaudrate", 115200);
    set.m_nMainBaud = m_ini.GetInt(kSection, "RBaudrate", 115200);
    set.m_nModel = m_ini.GetInt(kSection, "Model", 0);
    set.m_nRfType = m_ini.GetInt(kSection, "Rftype", 0);
    m_saveLog = m_ini.GetBool(kSection, "CKLog", true) ? 1 : 0;
    m_jobId = m_ini.GetString(kSection, "JobID", "Periodic");
    // A file without the key reads GP alone and is written without it until
    // every talker is chosen.
    const std::string talkers = m_ini.GetString(kSection, "Talkers", "");
    m_talkersStored = !talkers.empty();
    set.m_bAllTalkers = talkers == kAllTalkers ? 1 : 0;
    m_allTalkers = set.m_bAllTalkers != 0;
}

void CVantrelDlg::SaveSettings()
{
    std::lock_guard lock(m_iniMutex);
    m_ini.SetFile("Config.ini");
    const SET& set = *m_set;
    m_ini.WriteInt(kSection, "FixTimeout", m_timeLimit);
    m_startType = GetCurSel(IDC_STARTTYPE);
    m_ini.WriteInt(kSection, "Starttype", m_startType);
    m_ini.WriteInt(kSection, "Model", set.m_nModel);
    m_ini.WriteInt(kSection, "Rftype", set.m_nRfType);
    m_ini.WriteInt(kSection, "DCOM1", set.m_nGpsComIndex);
    m_ini.WriteInt(kSection, "DCOM2", set.m_nMainComIndex);
    m_ini.WriteInt(kSection, "DCOM3", set.m_nPairComIndex);
    m_ini.WriteInt(kSection, "BRLindex", set.m_nGpsBaudIndex);
    m_ini.WriteInt(kSection, "BRRindex", set.m_nMainBaudIndex);
    m_ini.WriteInt(kSection, "LBaudrate", set.m_nGpsBaud);
    m_ini.WriteInt(kSection, "RBaudrate", set.m_nMainBaud);
    m_ini.WriteInt(kSection, "CKLog", m_saveLog);
    if (m_talkersStored || set.m_bAllTalkers) {
        m_ini.WriteString(kSection, "Talkers", set.m_bAllTalkers ? kAllTalkers : kGpTalkers);
        m_talkersStored = true;
    }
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
