// Setup, Run and the tool bar's Stop.
#include "mainwnd/CVantrelDlg.h"

#include "settings/SET.h"

void CVantrelDlg::OnSetup()
{
    // The dialog opens on what Config.ini holds; its OK saves.
    LoadSettings();
    m_set->DoModal();
}

void CVantrelDlg::OnRun()
{
    if (!m_station.SettingsDone())
        OnSetup();
    if (m_station.Running())
        return;
    UpdateData(true);
    // The edits go on being exchanged on this thread (Start, every TTFF
    // tick, closing); the run keeps the limit shown when Run was pressed.
    m_station.Run(m_timeLimit);
}

void CVantrelDlg::OnToolbarStop()
{
    m_station.StopRun();
}
