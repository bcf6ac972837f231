#pragma once
// The Qt host: runs each modal dialog as a window built from its template,
// hands the operator's input to the dialog on Qt's main thread (the UI
// thread) and keeps the window in step with the dialog's control state.
// What it shares with the Win32 host (the modal stack, timers, pending
// message boxes and the flush per frame) is its core's.
#include "framework/HostCore.h"

#include <QPointer>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QApplication;
class QEventLoop;
class QMessageBox;
class QObject;
class QTimer;

namespace vantrel {

class QtDialogView;

class QtHost : public HostCore {
public:
    // The Qt application must exist (or be handed over in `app`, which the
    // host then owns); the calling thread is Qt's main thread and becomes
    // the UI thread.
    QtHost();
    explicit QtHost(std::unique_ptr<QApplication> app);
    ~QtHost() override;

    void Post(std::function<void()> task) override;
    void WaitPumping(const std::function<bool()>& done) override;

    // The window of a dialog that is running modally, or null. UI thread.
    QtDialogView* ViewOf(const CDialog& dlg) const;

private:
    // A QtDialogView, a child of the owner's view.
    std::unique_ptr<HostWindow> OpenWindow(CDialog& dlg, HostWindow* owner) override;
    // A local QEventLoop, which WakeModal exits.
    void ServeModal(HostWindow& window, HostWindow* owner, const bool& ended) override;
    void WakeModal(HostWindow& window) override;
    void HideWindow(HostWindow& window) override;
    // A QTimer each, made at its first start.
    void StartNativeTimer(TimerKey key, int periodMs) override;
    void StopNativeTimer(TimerKey key) override;
    void StartFrame() override;
    // An application-modal QMessageBox; one for a worker is not waited for
    // here but answered when it finishes.
    void ShowBox(const BoxPtr& box, HostWindow* owner, bool blocking) override;
    void CloseBoxes(const std::vector<BoxPtr>& boxes) override;
    // True while a message box of the host is on the screen. UI thread.
    bool MessageBoxShown() const;

    std::unique_ptr<QApplication> m_app;
    // Parent of the host's timers and target of posted work; deleting it
    // drops work that was posted and not yet run.
    QObject* m_context;
    QTimer* m_frame;

    // UI thread only.
    // The event loops of the modal windows being served.
    std::unordered_map<const HostWindow*, QEventLoop*> m_loops;
    std::map<TimerKey, QTimer*> m_timers;
    // The widgets of the boxes being shown.
    std::map<BoxPtr, QPointer<QMessageBox>> m_boxWidgets;
};

} // namespace vantrel
