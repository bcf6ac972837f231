#pragma once
// The Qt host: runs each modal dialog as a window built from its template,
// hands the operator's input to the dialog on Qt's main thread (the UI
// thread) and keeps the window in step with the dialog's control state.
//
// Control changes may come from any thread. They are gathered in a set of
// changed controls per dialog and shown by one flush per frame on the UI
// thread, which reads each changed control once and updates only what
// differs; a burst of changes costs one flush.
#include "framework/ChangedControls.h"
#include "framework/IHost.h"
#include "framework/PendingBoxes.h"

#include <QPointer>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

class QApplication;
class QEventLoop;
class QMessageBox;
class QObject;
class QTimer;
class QWidget;
class QtDialogView;

class QtHost : public IHost {
public:
    // The Qt application must exist (or be handed over in `app`, which the
    // host then owns); the calling thread is Qt's main thread and becomes
    // the UI thread.
    QtHost();
    explicit QtHost(std::unique_ptr<QApplication> app);
    ~QtHost() override;
    QtHost(const QtHost&) = delete;
    QtHost& operator=(const QtHost&) = delete;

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
    QtDialogView* ViewOf(const CDialog& dlg) const;
    // Shows every pending change now instead of at the next frame. UI thread.
    void FlushNow();
    // Flushes run so far: one per frame in which controls changed.
    std::size_t FlushCount() const { return m_flushes.load(); }

private:
    struct Modal {
        std::unique_ptr<QtDialogView> view;
        QEventLoop* loop = nullptr;
        bool ended = false;
    };
    using BoxPtr = PendingBoxes::BoxPtr;

    void QuitModal(const CDialog* dlg);
    void CloseWindowOf(CDialog& dlg);
    // Looks a dialog up by address only: it may be gone already.
    QtDialogView* ViewFor(const CDialog* dlg) const;
    QWidget* ParentWindow(const CDialog* dlg) const;
    void StartTimer(CDialog* dlg, int id, int periodMs);
    void StopTimer(const CDialog* dlg, int id);
    void ShowBox(const BoxPtr& box, bool blocking);
    // Closes the widgets of boxes that the host cancelled, on the UI thread.
    void CloseCancelled(const std::vector<BoxPtr>& boxes);
    void CloseBoxWidgets(const std::vector<BoxPtr>& boxes);
    void KillTimersOf(const CDialog& dlg);
    // True while a message box of the host is on the screen. UI thread.
    bool MessageBoxShown() const;

    std::unique_ptr<QApplication> m_app;
    const std::thread::id m_uiThread;
    // Parent of the host's timers and target of posted work; deleting it
    // drops work that was posted and not yet run.
    QObject* m_context;
    QTimer* m_frame;

    // UI thread only.
    std::unordered_map<const CDialog*, Modal> m_modals;
    std::vector<const CDialog*> m_modalStack;
    std::map<std::pair<const CDialog*, int>, QTimer*> m_timers;
    // The widgets of the boxes being shown.
    std::map<BoxPtr, QPointer<QMessageBox>> m_boxWidgets;

    ChangedControls m_changed;
    PendingBoxes m_boxes;

    std::atomic<std::size_t> m_flushes{0};
};
