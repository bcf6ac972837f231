#pragma once
// The main window created headlessly in a fresh working directory.
#include "framework/CHeadlessHost.h"
#include "mainwnd/CVantrelDlg.h"
#include "settings/SET.h"
#include "tests/support/FileContents.h"
#include "tests/support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public ::testing::Test {
protected:
    // Creates the window as the host does before showing it.
    void Start()
    {
        dlg = std::make_unique<CVantrelDlg>(host);
        dlg->Station().SetDateSource([] {
            std::tm date{};
            date.tm_year = 2012 - 1900;
            date.tm_mon = 0;
            date.tm_mday = 5;
            return date;
        });
        dlg->CreateControls();
        dlg->InitDialog();
    }
    void Close() { dlg->DestroyWindow(); }
    void TearDown() override
    {
        if (dlg)
            Close();
    }

    vantrel::ScopedWorkDir workDir;
    CHeadlessHost host;
    std::unique_ptr<CVantrelDlg> dlg;
};
