#pragma once
// The message boxes a window host was asked for and has not answered yet.
// Any thread asks for a box and waits for its answer; the UI thread shows
// it and answers it when it closes. When a dialog's window closes, or the
// host goes, the boxes still pending are answered IDCANCEL so that no worker
// is left waiting, and a worker's box for a window that is no longer open is
// cancelled at once: nothing would ever answer it.
//
// Showing and closing the boxes' windows is the host's; this class keeps
// only what every host needs to know about them.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class CDialog;

namespace vantrel {

class PendingBoxes {
public:
    class Box {
    public:
        Box(CDialog* boxOwner, std::string boxText, std::string boxCaption, unsigned boxType)
            : owner(boxOwner), text(std::move(boxText)), caption(std::move(boxCaption)), type(boxType)
        {
        }

        CDialog* const owner;
        const std::string text;
        const std::string caption;
        const unsigned type;

    private:
        friend class PendingBoxes;
        bool m_done = false; // guarded by the PendingBoxes' lock
        int m_result = 0;    // guarded by the PendingBoxes' lock
    };
    using BoxPtr = std::shared_ptr<Box>;

    // The window of `dlg` is open: its workers may ask for boxes.
    void WindowOpened(const CDialog* dlg);
    // The window of `dlg` takes no more boxes from workers; its pending ones
    // are cancelled and returned, for the host to close their windows.
    std::vector<BoxPtr> WindowClosed(const CDialog* dlg);
    // No more boxes at all; every pending one is cancelled and returned.
    std::vector<BoxPtr> ShutDown();

    // Asks for a box; null when it is cancelled at once (the caller's answer
    // is then IDCANCEL).
    BoxPtr Ask(CDialog* owner, const std::string& text, const std::string& caption, unsigned type, bool fromUiThread);
    // Answers a box: the first answer stands, later ones change nothing.
    void Answer(const BoxPtr& box, int result);
    bool IsAnswered(const Box& box) const;
    // Blocks the calling thread until the box is answered; returns the answer.
    int WaitForAnswer(const Box& box);

private:
    // Answers IDCANCEL to the boxes of `owner`, or to all when it is null.
    std::vector<BoxPtr> CancelLocked(const CDialog* owner);

    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    std::vector<BoxPtr> m_pending;
    std::unordered_set<const CDialog*> m_open;
    bool m_shutDown = false;
};

} // namespace vantrel
