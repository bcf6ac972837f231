#pragma once
// The main window created headlessly in a fresh working directory, fed
// through its NMEA intake as the reading loop feeds it. The host counts the
// change notices of each control, which is how the sky view's repaint
// requests are seen.
#include "framework/CHeadlessHost.h"
#include "mainwnd/CVantrelDlg.h"
#include "res/resource.h"
#include "settings/SET.h"
#include "tests/support/FileContents.h"
#include "tests/support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

class CountingHost : public CHeadlessHost {
public:
    void ControlChanged(CDialog& dlg, int id) override
    {
        {
            std::lock_guard lock(m_countMutex);
            ++m_counts[id];
        }
        CHeadlessHost::ControlChanged(dlg, id);
    }
    int Changes(int id) const
    {
        std::lock_guard lock(m_countMutex);
        const auto it = m_counts.find(id);
        return it == m_counts.end() ? 0 : it->second;
    }
    void ResetCounts()
    {
        std::lock_guard lock(m_countMutex);
        m_counts.clear();
    }

private:
    mutable std::mutex m_countMutex;
    std::map<int, int> m_counts;
};

constexpr COLORREF kPanelGrey = RGB(236, 233, 216);
constexpr COLORREF kFixGreen = RGB(0, 220, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A fix with a position: after it, pieces other than GSV leave the satellite
// columns alone.
inline const std::string kGgaFixed = "$GPGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*5C\r\n";
// No time and no position: after it, every piece other than GSV blanks them.
inline const std::string kGgaEmpty = "$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n";

class NmeaViewFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        if (dlg)
            dlg->DestroyWindow();
    }
    // A fresh window; the one before is closed as the host closes it.
    void Start()
    {
        if (dlg)
            dlg->DestroyWindow();
        dlg = std::make_unique<CVantrelDlg>(host);
        dlg->CreateControls();
        dlg->InitDialog();
    }

    void Feed(const std::string& read) { dlg->Station().TakeNmeaRead(read); }
    std::string Text(int id) const { return dlg->GetDlgItemText(id); }
    COLORREF Back(int id) const { return dlg->GetItemBackColor(id); }
    COLORREF TextColour(int id) const { return dlg->GetItemTextColor(id); }
    COLORREF BarColour(int id) const { return dlg->GetBarColor(id); }
    int Pos(int id) const { return dlg->GetPos(id); }
    // As an OK of the settings dialog with the model chosen.
    void SetModel(int model)
    {
        dlg->Settings()->m_nModel = model;
        vantrel::StationConfig settings = dlg->Station().Settings();
        settings.model = model;
        dlg->Station().SetSettings(settings);
    }

    vantrel::ScopedWorkDir workDir;
    CountingHost host;
    std::unique_ptr<CVantrelDlg> dlg;
};
