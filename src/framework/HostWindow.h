#pragma once
// The toolkit's window of one dialog, as the host core sees it: a refresh
// shows the controls that changed and moves the keyboard focus to the
// dialog's focus control when that is one of them. The widgets are the
// toolkit host's; it shows and hides the window itself.
#include <set>

class CDialog;

namespace vantrel {

class HostWindow {
public:
    explicit HostWindow(const CDialog& dlg) : m_dlg(dlg) {}
    virtual ~HostWindow() = default;
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Brings the controls `ids` up to their state. UI thread.
    void Refresh(const std::set<int>& ids);

protected:
    // The control `id` shows its current state; no such control is no fault.
    virtual void RefreshControl(int id) = 0;
    // The keyboard focus goes to control `id` unless it is there already.
    virtual void FocusControl(int id) = 0;

private:
    const CDialog& m_dlg;
};

} // namespace vantrel
