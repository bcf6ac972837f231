// Setup, Run and the tool-bar Stop; the external runner.
#include "mainwnd/CVantrelDlg.h"

#include "settings/SET.h"

#include <chrono>

void CVantrelDlg::OnSetup()
{
    // The dialog opens on what Config.ini holds; its OK saves.
    LoadSettings();
    m_set->DoModal();
}

void CVantrelDlg::OnRun() {}

void CVantrelDlg::OnToolbarStop()
{
    m_running = 0;
    // The reading loop sees the cleared flag within this pause; the UI
    // stays served meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    Host().WaitPumping([until] { return std::chrono::steady_clock::now() >= until; });
    m_moduleUp = false;
    ClosePorts();
    StopRunner();
}

void CVantrelDlg::ClosePorts()
{
    for (auto& port : m_ports)
        port.Close();
}

void CVantrelDlg::StopRunner() {}
