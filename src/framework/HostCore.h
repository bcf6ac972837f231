#pragma once
// What every window host does the same way, whatever toolkit shows the
// dialogs: the stack of modal dialogs and their windows, the dialogs'
// timers, the message boxes asked for and not answered yet, and one flush
// per frame of the controls changed from any thread. A toolkit host derives
// from it and supplies only the toolkit's primitives: open a dialog's
// window and serve it until it ends, wake that loop, post work to the UI
// thread, a native timer, a native message box, and the frame's timer.
//
// The UI thread is the thread that made the host. The primitives are called
// on it, except Post and those said to be called from any thread.
#include "framework/ChangedControls.h"
#include "framework/HostWindow.h"
#include "framework/IHost.h"
#include "framework/PendingBoxes.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantrel {

class HostCore : public IHost {
public:
    HostCore();
    ~HostCore() override;
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    int RunModal(CDialog& dlg) final;
    void EndModal(CDialog& dlg, int result) final;
    void SetTimer(CDialog& dlg, int id, int periodMs) final;
    void KillTimer(CDialog& dlg, int id) final;
    int MessageBox(CDialog* owner, const std::string& text, const std::string& caption, unsigned type) final;
    void ControlChanged(CDialog& dlg, int id) final;
    bool IsUiThread() const final;
    std::vector<CDialog*> ModalDialogs() const final { return m_modalStack; }

    // Shows every pending change now instead of at the next frame. UI thread.
    void FlushNow();
    // Flushes run so far: one per frame in which controls changed.
    std::size_t FlushCount() const { return m_flushes.load(); }

protected:
    using BoxPtr = PendingBoxes::BoxPtr;
    // A dialog's timer as the toolkit knows it: the same key for the same
    // dialog and id for as long as the timer runs, never 0.
    using TimerKey = unsigned;

    // The window of a dialog that is running modally, or null. Looks the
    // dialog up by address only: it may be gone already.
    HostWindow* WindowFor(const CDialog* dlg) const;
    // The window that a dialog or box of `dlg` belongs to: its own, or, as
    // on the classic desktop, the innermost modal window; null when none.
    HostWindow* OwnerWindow(const CDialog* dlg) const;
    // The open window that `match` picks, or null.
    HostWindow* WindowWhere(const std::function<bool(const HostWindow&)>& match) const;

    // A native timer fired: the dialog it belongs to counts a tick.
    void TimerFired(TimerKey key);
    // A box's native window closed without the host cancelling it: closing
    // an OK box in any way answers OK, as on the classic desktop.
    void BoxClosed(const BoxPtr& box);
    bool IsAnswered(const BoxPtr& box) const;
    // Cancels the boxes still pending; the toolkit host calls it first in its
    // destructor, while it can still close their native windows.
    void ShutDownBoxes();

private:
    // The dialog's window, built from its controls; `owner` is the window
    // it belongs to, or null.
    virtual std::unique_ptr<HostWindow> OpenWindow(CDialog& dlg, HostWindow* owner) = 0;
    // Shows the window and serves the toolkit's loop until `ended` is set
    // (WakeModal is called then); the window keeps the input from `owner`
    // meanwhile. The host hides it after.
    virtual void ServeModal(HostWindow& window, HostWindow* owner, const bool& ended) = 0;
    virtual void WakeModal(HostWindow& window) = 0;
    virtual void HideWindow(HostWindow& window) = 0;
    // (Re)starts a periodic native timer, whose ticks call TimerFired(key).
    virtual void StartNativeTimer(TimerKey key, int periodMs) = 0;
    // Stops it; a tick already on its way is dropped.
    virtual void StopNativeTimer(TimerKey key) = 0;
    // (Re)starts the single frame timer, which calls FlushNow.
    virtual void StartFrame() = 0;
    // Shows a box whose answer is not settled yet, in front of `owner`;
    // `blocking` when the UI thread itself waits for its answer.
    virtual void ShowBox(const BoxPtr& box, HostWindow* owner, bool blocking) = 0;
    // Closes the native windows of boxes that the host cancelled.
    virtual void CloseBoxes(const std::vector<BoxPtr>& boxes) = 0;

    struct Modal {
        std::unique_ptr<HostWindow> window;
        bool ended = false;
    };

    void QuitModal(const CDialog* dlg);
    void CloseWindowOf(const CDialog& dlg);
    void CloseCancelled(const std::vector<BoxPtr>& boxes);
    void Show(const BoxPtr& box, bool blocking);
    void StartTimer(CDialog* dlg, int id, int periodMs);
    void StopTimer(const CDialog* dlg, int id);
    void KillTimersOf(const CDialog& dlg);

    const std::thread::id m_uiThread;

    // UI thread only.
    std::unordered_map<const CDialog*, Modal> m_modals;
    std::vector<CDialog*> m_modalStack;
    std::map<std::pair<const CDialog*, int>, TimerKey> m_timers;
    std::map<TimerKey, std::pair<CDialog*, int>> m_timerTargets;
    TimerKey m_nextTimer = 1;

    ChangedControls m_changed;
    PendingBoxes m_boxes;

    std::atomic<std::size_t> m_flushes{0};
};

} // namespace vantrel
