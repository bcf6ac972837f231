#include "framework/ChangedControls.h"

namespace vantrel {

bool ChangedControls::Mark(const CDialog& dlg, int id)
{
    std::lock_guard lock(m_mutex);
    m_changed[&dlg].insert(id);
    if (m_flushPending)
        return false;
    m_flushPending = true;
    return true;
}

ChangedControls::Changes ChangedControls::Drain()
{
    Changes changed;
    std::lock_guard lock(m_mutex);
    changed.swap(m_changed);
    m_flushPending = false;
    return changed;
}

void ChangedControls::Forget(const CDialog& dlg)
{
    std::lock_guard lock(m_mutex);
    m_changed.erase(&dlg);
}

} // namespace vantrel
