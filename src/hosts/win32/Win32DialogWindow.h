#pragma once
// The window of one modal dialog: a Windows dialog made from the in-memory
// template of the dialog's DialogTemplate (so its controls sit at their
// places in dialog units of the template's font, as Windows places them),
// the tool bar, and the items the dialog adds to the system menu. It hands
// the operator's clicks, edits, selections, keys, focus changes, commands
// and close box to the dialog, and brings controls up to the dialog's state
// when the host asks it to.
#include "framework/DialogTemplate.h"
#include "framework/HostWindow.h"
#include "hosts/win32/WindowsApi.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CDialog;

namespace vantrel {

class Win32Control;

class Win32DialogWindow : public HostWindow {
public:
    // The controls of `dlg` must exist. The window is made hidden; `owner`
    // is the window it belongs to, null for a window of its own. The window
    // shows `smallIcon` in its title bar and `bigIcon` in the task switcher
    // and in its Icon controls; both must outlive it.
    Win32DialogWindow(CDialog& dlg, HWND owner, HICON smallIcon, HICON bigIcon);
    ~Win32DialogWindow() override;
    Win32DialogWindow(const Win32DialogWindow&) = delete;
    Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    CDialog& Dialog() const { return m_dlg; }
    // Adds the dialog's system-menu items; after its initialisation.
    void AddSystemMenuItems();
    // Enter and Escape belong to the dialog, which decides what they do:
    // true when `msg` was one and has gone to the dialog.
    bool TakeKey(const MSG& msg);
    // Tells the dialog when the keyboard focus has moved to another of its
    // controls.
    void NoteFocus();

private:
    void RefreshControl(int id) override;
    void FocusControl(int id) override;
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    void BuildToolBar();
    Win32Control* ControlOf(HWND hwnd) const;
    bool SysCommand(WPARAM command);

    CDialog& m_dlg;
    const DialogTemplate& m_tpl;
    HWND m_hwnd = nullptr;
    HWND m_toolBar = nullptr;
    HIMAGELIST m_images = nullptr;
    std::vector<std::unique_ptr<Win32Control>> m_controls; // in template order
    std::unordered_map<int, Win32Control*> m_byId;
    std::unordered_map<HWND, Win32Control*> m_byHandle;
    HWND m_focus = nullptr;
};

} // namespace vantrel
