#pragma once
// What the tests of the Qt host share: the Qt application (made once, on
// the off-screen platform, before any test), a dialog on the main window's
// template that records what reaches it, and a way to play a script inside
// a running modal dialog.
#include "framework/CDialog.h"
#include "framework/MessageMap.h"
#include "hosts/qt/QtDialogView.h"
#include "hosts/qt/QtHost.h"
#include "res/DialogTemplates.h"

#include <QImage>

#include <functional>
#include <vector>

class TestDialog : public CDialog {
public:
    explicit TestDialog(vantrel::IHost& host, const vantrel::DialogTemplate& tpl = vantrel::MainDialogTemplate()) : CDialog(host, tpl) {}

    // UI thread only, as everything that reaches a dialog.
    int startClicks = 0;
    std::vector<int> commands;
    int startTypeChanges = 0;
    std::vector<Msg> keys;
    std::vector<int> ticks;
    std::vector<unsigned> sysCommands;
    int cancels = 0;
    int oks = 0;
    // Swallows Return in PreTranslateMessage, as the main window does.
    bool swallowReturn = true;

protected:
    bool PreTranslateMessage(const Msg& msg) override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(int id) override { ticks.push_back(id); }
    void OnSysCommand(unsigned command) override { sysCommands.push_back(command); }
    bool OnCmdMsg(Notify code, int id) override;

private:
    void OnStart() { ++startClicks; }
    void OnSetup() { commands.push_back(32775); }
    void OnRun() { commands.push_back(32776); }
    void OnStartType() { ++startTypeChanges; }
    static const MessageEntry<TestDialog> kMessageMap[];
};

// Runs `dlg` modally and plays `script` inside its shown window; ends the
// dialog afterwards unless the script did. Returns the modal result.
int RunScript(vantrel::QtHost& host, TestDialog& dlg, const std::function<void(vantrel::QtDialogView&)>& script);

// Serves Qt's events until `done` or the time-out (generous: the machine is
// shared with other builds); false on time-out.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// What a widget shows now, grabbed as an image.
QImage Grab(QWidget* widget);
