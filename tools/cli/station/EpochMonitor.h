#pragma once
// The epochs of the window's receiver view, as the reading loop changes it.
//
// An epoch is one UTC time that the window shows (it shows whole seconds, so
// a module sending ten epochs a second gives one a second). An epoch is
// complete when the window first shows another time: the next epoch has
// begun. Its values are the window's state after the last piece of text
// handled while it still showed that time, so every sentence of the epoch
// has been handled, whatever order the module sends them in and however the
// reads cut them. Epochs are given one epoch late, and the one under way
// when the monitor ends is not given.
#include "ReceiverEpoch.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

class CVantrelDlg;

class EpochMonitor {
public:
    // Watches the window's intake from now on (the time of the epochs counts
    // from here). Call it while no run is on; the monitor must outlive the
    // window's run.
    void Attach(CVantrelDlg& dlg);
    // The epochs completed since the last call, in order; from any thread.
    std::vector<ReceiverEpoch> TakeEpochs();

private:
    using Clock = std::chrono::steady_clock;
    // On the window's worker, after each piece it handled.
    void PieceHandled(const CVantrelDlg& dlg);

    Clock::time_point m_start;
    std::optional<ReceiverEpoch> m_current; // worker only
    std::mutex m_mutex;
    std::vector<ReceiverEpoch> m_completed;
};
