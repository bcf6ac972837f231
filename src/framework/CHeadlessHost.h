#pragma once
// A host without a screen: its own event loop on the thread that runs it,
// timers that fire every period and never catch up after the loop was
// blocked, and scripted answers to message boxes and modal dialogs. Used by
// the tests and by the station without a window.
#include "framework/IHost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CHeadlessHost : public vantrel::IHost {
public:
    struct ShownBox {
        std::string text;
        std::string caption;
        unsigned type = 0;
        bool fromUiThread = true;
    };
    // Plays the operator's part in a modal dialog after OnInitDialog; returns
    // the dialog's result. Called on the UI thread with the dialog created.
    using ModalScript = std::function<int(CDialog&)>;

    CHeadlessHost();
    ~CHeadlessHost() override;

    int RunModal(CDialog& dlg) override;
    void EndModal(CDialog& dlg, int result) override;
    void Post(std::function<void()> task) override;
    void SetTimer(CDialog& dlg, int id, int periodMs) override;
    void KillTimer(CDialog& dlg, int id) override;
    int MessageBox(CDialog* owner, const std::string& text, const std::string& caption, unsigned type) override;
    void ControlChanged(CDialog& dlg, int id) override;
    void WaitPumping(const std::function<bool()>& done) override;
    bool IsUiThread() const override;
    std::vector<CDialog*> ModalDialogs() const override { return m_modalStack; }

    // Dialogs of template `templateId` run `script` instead of an event loop.
    void ScriptModal(int templateId, ModalScript script);
    // The next message boxes answer these buttons, in order; IDOK after them.
    void QueueMessageBoxAnswer(int answer);
    std::vector<ShownBox> MessageBoxes() const;
    void ClearMessageBoxes();
    // Makes the UI thread the calling thread (the host belongs to the thread
    // that made it until then).
    void AdoptCurrentThread();

    // Serves the loop on the calling thread for `duration`, or until `done`.
    void PumpFor(std::chrono::milliseconds duration);
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    bool IsTimerRunning(const CDialog& dlg, int id) const;
    std::size_t ChangeCount() const { return m_changes.load(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        std::chrono::milliseconds period;
        Clock::time_point due;
    };
    // Runs what is due now; waits at most until `deadline` for more.
    void ServeOnce(Clock::time_point deadline);
    bool RunDueTimer();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::map<std::pair<const CDialog*, int>, Timer> m_timers;
    std::vector<const CDialog*> m_ended;
    std::map<int, ModalScript> m_scripts;
    // UI thread only.
    std::vector<CDialog*> m_modalStack;
    std::deque<int> m_answers;
    std::vector<ShownBox> m_boxes;
    std::thread::id m_uiThread;
    std::atomic<std::size_t> m_changes{0};
};
