// Config.ini: the fourteen keys of section [Setting]; what the settings
// dialog tells the window.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"
#include "settings/SET.h"

namespace {
const char* const kSection = "Setting";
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
    m_settingsDone = true;
    SaveSettings();
}
