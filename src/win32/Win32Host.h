#pragma once
// The Win32 host: runs each modal dialog as a Windows dialog built from its
// template, hands the operator's input to the dialog on the thread that
// made the host (the UI thread) and keeps the window in step with the
// dialog's control state.
//
// Control changes may come from any thread. They are gathered in a set of
// changed controls per dialog and shown by one flush per frame on the UI
// thread, which reads each changed control once and updates only what
// differs; a burst of changes costs one flush.
//
// Posted work, the frame's flush and the dialogs' timers go through a
// message-only window of the host, so that the modal loops of message boxes
// serve them too (a thread message would be lost there).
#include "framework/ChangedControls.h"
#include "framework/IHost.h"
#include "framework/PendingBoxes.h"
#include "win32/WindowsApi.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class Win32DialogWindow;

class Win32Host : public IHost {
public:
    Win32Host();
    ~Win32Host() override;
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    int RunModal(CDialog& dlg) override;
    void EndModal(CDialog& dlg, int result) override;
    void Post(std::function<void()> task) override;
    void SetTimer(CDialog& dlg, int id, int periodMs) override;
    void KillTimer(CDialog& dlg, int id) override;
    int MessageBox(CDialog* owner, const std::string& text, const std::string& caption, unsigned type) override;
    void ControlChanged(CDialog& dlg, int id) override;
    void WaitPumping(const std::function<bool()>& done) override;
    bool IsUiThread() const override;

    // The window of a dialog that is running modally, or null. UI thread.
    HWND WindowOf(const CDialog& dlg) const;
    // Shows every pending change now instead of at the next frame. UI thread.
    void FlushNow();
    // Flushes run so far: one per frame in which controls changed.
    std::size_t FlushCount() const { return m_flushes.load(); }

private:
    struct Modal {
        std::unique_ptr<Win32DialogWindow> window;
        bool ended = false;
    };
    using BoxPtr = PendingBoxes::BoxPtr;

    static LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam);
    LRESULT HostMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Dispatch(MSG& msg);
    // Tells the dialog whose window has the keyboard focus where it is.
    void NoteFocus();
    Win32DialogWindow* DialogWindowOf(HWND hwnd) const;
    void QuitModal(const CDialog* dlg);
    void CloseWindowOf(CDialog& dlg);
    Win32DialogWindow* WindowFor(const CDialog* dlg) const;
    HWND ParentWindow(const CDialog* dlg) const;
    void StartTimer(CDialog* dlg, int id, int periodMs);
    void StopTimer(const CDialog* dlg, int id);
    void Tick(UINT_PTR timer);
    void KillTimersOf(const CDialog& dlg);
    void ShowBox(const BoxPtr& box);
    // Closes the windows of boxes that the host cancelled, on the UI thread.
    void CloseCancelled(const std::vector<BoxPtr>& boxes);
    void CloseBoxWindows(const std::vector<BoxPtr>& boxes);

    const DWORD m_uiThread;
    HWND m_hostWindow = nullptr;
    // The program's icon at the sizes of the title bar and of the task
    // switcher, shown by every dialog window.
    HICON m_smallIcon = nullptr;
    HICON m_bigIcon = nullptr;

    // UI thread only.
    std::unordered_map<const CDialog*, Modal> m_modals;
    std::vector<const CDialog*> m_modalStack;
    std::map<std::pair<const CDialog*, int>, UINT_PTR> m_timers;
    std::map<UINT_PTR, std::pair<CDialog*, int>> m_timerTargets;
    UINT_PTR m_nextTimer;
    // The windows of the boxes being shown.
    std::map<BoxPtr, HWND> m_boxWindows;

    ChangedControls m_changed;
    PendingBoxes m_boxes;

    std::atomic<std::size_t> m_flushes{0};
};
