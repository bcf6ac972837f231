#include "mainwnd/RawPaneLimit.h"

#include "framework/CDialog.h"

#include <algorithm>

namespace vantrel {

namespace {
constexpr int kRawPaneMaxLines = 2000;
}

void RawPaneLimit::AfterAppend(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    m_linesAtMost += LineBreaksAtMost(text);
    if (m_linesAtMost <= kRawPaneMaxLines)
        return;
    m_linesAtMost = m_dialog.GetLineCount(m_paneId);
    if (m_linesAtMost > kRawPaneMaxLines) {
        m_dialog.SetDlgItemText(m_paneId, "");
        m_linesAtMost = 1;
    }
}

void RawPaneLimit::Emptied()
{
    std::lock_guard lock(m_mutex);
    m_linesAtMost = 1;
}

int RawPaneLimit::LineBreaksAtMost(std::string_view text)
{
    int breaks = static_cast<int>(std::count(text.begin(), text.end(), '\r'));
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r')
            ++breaks;
    }
    return breaks;
}

} // namespace vantrel
