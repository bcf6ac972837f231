#pragma once
// A small dialog for the framework's tests: an integer edit, a text edit,
// a check box, a sorted editable combo, a list, a pane and two buttons.
#include "framework/CDataExchange.h"
#include "framework/CDialog.h"
#include "framework/CHeadlessHost.h"

#include <gtest/gtest.h>

#include <vector>

inline const vantrel::DialogTemplate& FrameworkTestTemplate()
{
    static const vantrel::DialogTemplate t = [] {
        vantrel::DialogTemplate d;
        d.id = 900;
        d.caption = "Test";
        d.width = 200;
        d.height = 100;
        d.controls = {
            {10, vantrel::ControlKind::Edit, "", {0, 0, 20, 10}, vantrel::kStyleNone, {}},
            {11, vantrel::ControlKind::Edit, "", {0, 10, 20, 10}, vantrel::kStyleNone, {}},
            {12, vantrel::ControlKind::CheckBox, "Check", {0, 20, 20, 10}, vantrel::kStyleNone, {}},
            {13, vantrel::ControlKind::DropDownCombo, "", {0, 30, 20, 40}, vantrel::kSorted | vantrel::kUpperCase, {"COM2", "COM10", "COM1"}},
            {14, vantrel::ControlKind::DropDownList, "", {0, 40, 20, 40}, vantrel::kStyleNone, {"WARM", "COLD"}},
            {15, vantrel::ControlKind::RichEdit, "", {0, 50, 100, 40}, vantrel::kReadOnly, {}},
            {16, vantrel::ControlKind::Button, "Go", {0, 90, 20, 10}, vantrel::kStyleNone, {}},
            {17, vantrel::ControlKind::ProgressV, "", {30, 0, 10, 60}, vantrel::kSmooth, {}},
            {IDC_STATIC, vantrel::ControlKind::Static, "label", {40, 0, 20, 8}, vantrel::kStyleNone, {}},
            {IDOK, vantrel::ControlKind::DefButton, "OK", {60, 90, 20, 10}, vantrel::kStyleNone, {}},
        };
        return d;
    }();
    return t;
}

class FrameworkTestDialog : public CDialog {
public:
    explicit FrameworkTestDialog(vantrel::IHost& host) : CDialog(host, FrameworkTestTemplate()) {}

    int m_first = 5;
    int m_second = 6;
    int m_check = 0;
    std::vector<int> m_ticks;
    int m_goClicks = 0;
    int m_listChanges = 0;
    bool m_okCalled = false;
    bool m_cancelCalled = false;

    void OnGo() { ++m_goClicks; }
    void OnListChange() { ++m_listChanges; }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 10, m_first);
        DDX_Text(pDX, 11, m_second);
        DDX_Check(pDX, 12, m_check);
    }
    void OnTimer(int id) override { m_ticks.push_back(id); }
    void OnOK() override
    {
        m_okCalled = true;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        m_cancelCalled = true;
        CDialog::OnCancel();
    }
    bool OnCmdMsg(Notify code, int id) override
    {
        static const MessageEntry<FrameworkTestDialog> map[] = {
            {Notify::Clicked, 16, &FrameworkTestDialog::OnGo},
            {Notify::SelChange, 14, &FrameworkTestDialog::OnListChange},
        };
        return DispatchMessageMap<FrameworkTestDialog>(map, *this, code, id);
    }
};

// The test dialog created as a host creates it, before it is shown.
class FrameworkTestFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dlg.CreateControls();
        dlg.InitDialog();
    }
    CHeadlessHost host;
    FrameworkTestDialog dlg{host};
};
