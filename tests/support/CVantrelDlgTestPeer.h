#pragma once
// Reaches the main window's private state, for tests and fuzz targets that
// set up what an operator cannot make at once: a fix flag flipped between two
// ticks, a port opened and the module marked up without a run, the values the
// data exchange holds.
#include "mainwnd/CVantrelDlg.h"

class CVantrelDlgTestPeer {
public:
    explicit CVantrelDlgTestPeer(CVantrelDlg& dlg) : m_dlg(dlg) {}

    std::atomic<bool>& Fixed() { return m_dlg.m_fixed; }
    std::atomic<bool>& ChipFix() { return m_dlg.m_chipFix; }
    RunWorker& Run() { return m_dlg.m_run; }
    CMySerial& Port(int index) { return m_dlg.m_ports.at(static_cast<std::size_t>(index)); }
    std::string& PortName(int index) { return m_dlg.m_portNames.at(static_cast<std::size_t>(index)); }

    int& TestTimes() { return m_dlg.m_testTimes; }
    int& TimeLimit() { return m_dlg.m_timeLimit; }
    int& StartType() { return m_dlg.m_startType; }
    int& SaveLog() { return m_dlg.m_saveLog; }
    std::string& JobId() { return m_dlg.m_jobId; }
    std::atomic<bool>& SettingsDone() { return m_dlg.m_settingsDone; }
    std::atomic<bool>& ShowRaw() { return m_dlg.m_showRaw; }

private:
    CVantrelDlg& m_dlg;
};
