#include "framework/HostWindow.h"

#include "framework/CDialog.h"

namespace vantrel {

void HostWindow::Refresh(const std::set<int>& ids)
{
    for (int id : ids)
        RefreshControl(id);
    // The dialog moved its focus by changing it: the window follows.
    const int focus = m_dlg.GetFocusItem();
    if (ids.count(focus) != 0)
        FocusControl(focus);
}

} // namespace vantrel
