#pragma once
// What a dialog needs from the toolkit that shows it. The headless host runs
// the dialogs without a screen (tests, command line); the Qt host shows them.
#include <functional>
#include <string>
#include <vector>

class CDialog;

namespace vantrel {

class IHost {
public:
    virtual ~IHost() = default;

    // Creates the dialog's controls, runs OnInitDialog, serves the dialog until
    // EndModal and destroys it again (OnDestroy). UI thread only.
    virtual int RunModal(CDialog& dlg) = 0;
    virtual void EndModal(CDialog& dlg, int result) = 0;

    // Runs `task` on the UI thread later. Any thread.
    virtual void Post(std::function<void()> task) = 0;

    // A timer delivers OnTimer(id) to the dialog on the UI thread every period;
    // periods missed while the UI thread was busy are not made up.
    virtual void SetTimer(CDialog& dlg, int id, int periodMs) = 0;
    virtual void KillTimer(CDialog& dlg, int id) = 0;

    // Shows a message box and blocks the caller until it is closed; any thread.
    // Returns the button pressed (IDOK), or IDCANCEL when the host cancelled it
    // because its window is closing.
    virtual int MessageBox(CDialog* owner, const std::string& text, const std::string& caption,
                           unsigned type) = 0;

    // A control's state changed (or it asks to be repainted); any thread.
    // Hosts coalesce these into one repaint per frame.
    virtual void ControlChanged(CDialog& dlg, int id) = 0;

    // Keeps serving posted work, timers and message boxes on the UI thread
    // until `done` returns true.
    virtual void WaitPumping(const std::function<bool()>& done) = 0;

    virtual bool IsUiThread() const = 0;

    // The dialogs running modally now, the outermost first. UI thread.
    virtual std::vector<CDialog*> ModalDialogs() const = 0;
};

} // namespace vantrel
