#pragma once
// The controls changed since a window host last showed them, per dialog.
// Changes come from any thread; the UI thread drains them all in one flush
// per frame, so that a burst of changes to a control shows it once.
#include <mutex>
#include <set>
#include <unordered_map>

class CDialog;

namespace vantrel {

class ChangedControls {
public:
    using Changes = std::unordered_map<const CDialog*, std::set<int>>;

    // Notes that control `id` of `dlg` changed. True for the first change
    // since the last drain: the caller then schedules a flush.
    bool Mark(const CDialog& dlg, int id);
    // Takes every change noted so far; the next Mark schedules a flush again.
    Changes Drain();
    // Drops the changes of a dialog whose window has gone.
    void Forget(const CDialog& dlg);

private:
    std::mutex m_mutex;
    Changes m_changed;
    bool m_flushPending = false;
};

} // namespace vantrel
