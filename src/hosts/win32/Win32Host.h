#pragma once
// The Win32 host: runs each modal dialog as a Windows dialog built from its
// template, hands the operator's input to the dialog on the thread that
// made the host (the UI thread) and keeps the window in step with the
// dialog's control state. What it shares with the Qt host (the modal
// stack, timers, pending message boxes and the flush per frame) is its
// core's.
//
// Posted work, the frame's flush and the dialogs' timers go through a
// message-only window of the host, so that the modal loops of message boxes
// serve them too (a thread message would be lost there).
#include "framework/HostCore.h"
#include "hosts/win32/WindowsApi.h"

#include <map>
#include <memory>
#include <vector>

namespace vantrel {

class Win32DialogWindow;

class Win32Host : public HostCore {
public:
    Win32Host();
    ~Win32Host() override;

    void Post(std::function<void()> task) override;
    void WaitPumping(const std::function<bool()>& done) override;

    // The window of a dialog that is running modally, or null. UI thread.
    HWND WindowOf(const CDialog& dlg) const;

private:
    std::unique_ptr<HostWindow> OpenWindow(CDialog& dlg, HostWindow* owner) override;
    void HideWindow(HostWindow& window) override;
    // The thread's message loop, with the owner disabled meanwhile; woken
    // by a null message to the host window.
    void ServeModal(HostWindow& window, HostWindow* owner, const bool& ended) override;
    void WakeModal(HostWindow& window) override;
    // Timers of the host window: the frame's and, after it, one per key.
    void StartFrame() override;
    void StartNativeTimer(TimerKey key, int periodMs) override;
    void StopNativeTimer(TimerKey key) override;
    // MessageBoxW, which runs its own modal loop: a worker's box too is
    // shown from a posted task that returns when it closes.
    void ShowBox(const BoxPtr& box, HostWindow* owner, bool blocking) override;
    void CloseBoxes(const std::vector<BoxPtr>& boxes) override;

    static LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam);
    LRESULT HostMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Dispatch(MSG& msg);
    // Tells the dialog whose window has the keyboard focus where it is.
    void NoteFocus();
    Win32DialogWindow* DialogWindowOf(HWND hwnd) const;

    HWND m_hostWindow = nullptr;
    // The program's icon at the sizes of the title bar and of the task
    // switcher, shown by every dialog window.
    HICON m_smallIcon = nullptr;
    HICON m_bigIcon = nullptr;

    // UI thread only.
    // The windows of the boxes being shown.
    std::map<BoxPtr, HWND> m_boxWindows;
};

} // namespace vantrel
