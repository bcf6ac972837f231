#pragma once
// Keeps the raw pane from growing without end: after an append that leaves
// more than 2000 lines in it, the pane is emptied. Counting the pane's lines
// is a pass over its whole text, so the count is taken only once the text
// appended since the last count may have passed the limit: an append adds
// at most one line per CR it holds and per LF that no CR comes right before.
// From any thread.
#include <mutex>
#include <string_view>

class CDialog;

namespace vantrel {

class RawPaneLimit {
public:
    RawPaneLimit(CDialog& dialog, int paneId) : m_dialog(dialog), m_paneId(paneId) {}

    void AfterAppend(std::string_view text);
    // The pane was emptied by someone else.
    void Emptied();

private:
    static int LineBreaksAtMost(std::string_view text);

    CDialog& m_dialog;
    const int m_paneId;
    std::mutex m_mutex;
    int m_linesAtMost = 1;
};

} // namespace vantrel
