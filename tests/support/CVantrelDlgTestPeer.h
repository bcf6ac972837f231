#pragma once
// Reaches the main window's private state, for tests and fuzz targets that set
// up what an operator cannot make at once: the values the data exchange holds,
// and through the station's peer, a fix flag flipped between two ticks, a port
// opened and the module marked up without a run.
#include "mainwnd/CVantrelDlg.h"
#include "support/StationTestPeer.h"

class CVantrelDlgTestPeer {
public:
    explicit CVantrelDlgTestPeer(CVantrelDlg& dlg) : m_dlg(dlg), m_station(dlg.Station()) {}

    std::atomic<bool>& Fixed() { return m_station.Fixed(); }
    std::atomic<bool>& ChipFix() { return m_station.ChipFix(); }
    vantrel::RunWorker& Run() { return m_station.Run(); }
    CMySerial& Port(int index) { return m_station.Port(index); }
    std::string& PortName(int index) { return m_station.PortName(index); }
    std::atomic<bool>& SettingsDone() { return m_station.SettingsDone(); }
    vantrel::StationConfig& RunSettings() { return m_station.RunSettings(); }

    int& TestTimes() { return m_dlg.m_testTimes; }
    int& TimeLimit() { return m_dlg.m_timeLimit; }
    int& StartType() { return m_dlg.m_startType; }
    int& SaveLog() { return m_dlg.m_saveLog; }
    std::string JobId() const { return m_dlg.Station().Settings().jobId; }
    std::atomic<bool>& ShowRaw() { return m_dlg.m_showRaw; }

private:
    CVantrelDlg& m_dlg;
    vantrel::StationTestPeer m_station;
};
