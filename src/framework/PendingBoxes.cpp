#include "framework/PendingBoxes.h"

#include "framework/WinTypes.h"

#include <algorithm>

namespace vantrel {

void PendingBoxes::WindowOpened(const CDialog* dlg)
{
    std::lock_guard lock(m_mutex);
    m_open.insert(dlg);
}

std::vector<PendingBoxes::BoxPtr> PendingBoxes::WindowClosed(const CDialog* dlg)
{
    std::vector<BoxPtr> cancelled;
    {
        std::lock_guard lock(m_mutex);
        m_open.erase(dlg);
        cancelled = CancelLocked(dlg);
    }
    m_answered.notify_all();
    return cancelled;
}

std::vector<PendingBoxes::BoxPtr> PendingBoxes::ShutDown()
{
    std::vector<BoxPtr> cancelled;
    {
        std::lock_guard lock(m_mutex);
        m_shutDown = true;
        cancelled = CancelLocked(nullptr);
    }
    m_answered.notify_all();
    return cancelled;
}

std::vector<PendingBoxes::BoxPtr> PendingBoxes::CancelLocked(const CDialog* owner)
{
    std::vector<BoxPtr> cancelled;
    for (const auto& box : m_pending) {
        if (owner == nullptr || box->owner == owner) {
            box->m_done = true;
            box->m_result = IDCANCEL;
            cancelled.push_back(box);
        }
    }
    std::erase_if(m_pending, [](const BoxPtr& box) { return box->m_done; });
    return cancelled;
}

PendingBoxes::BoxPtr PendingBoxes::Ask(CDialog* owner, const std::string& text, const std::string& caption,
                                       unsigned type, bool fromUiThread)
{
    auto box = std::make_shared<Box>(owner, text, caption, type);
    std::lock_guard lock(m_mutex);
    // The UI thread's own box is shown and answered before it goes on; a
    // worker's box needs a window that will answer it.
    if (m_shutDown || (!fromUiThread && owner && m_open.count(owner) == 0))
        return nullptr;
    m_pending.push_back(box);
    return box;
}

void PendingBoxes::Answer(const BoxPtr& box, int result)
{
    {
        std::lock_guard lock(m_mutex);
        if (!box->m_done) {
            box->m_done = true;
            box->m_result = result;
        }
        std::erase(m_pending, box);
    }
    m_answered.notify_all();
}

bool PendingBoxes::IsAnswered(const Box& box) const
{
    std::lock_guard lock(m_mutex);
    return box.m_done;
}

int PendingBoxes::WaitForAnswer(const Box& box)
{
    std::unique_lock lock(m_mutex);
    m_answered.wait(lock, [&] { return box.m_done; });
    return box.m_result;
}

} // namespace vantrel
