#include "framework/PaneFeed.h"

#include "framework/CDialog.h"

#include <utility>

namespace vantrel {

PaneFeed::PaneFeed(std::string lineBreak) : m_lineBreak(std::move(lineBreak)) {}

std::optional<std::string> PaneFeed::Catch(const CDialog& dlg, int id, bool& restart)
{
    restart = false;
    const std::string fresh = dlg.TextSince(id, m_resets, m_shownSize, restart);
    if (restart)
        m_afterCr = false;
    if (fresh.empty())
        return std::nullopt;
    return Fold(fresh);
}

std::string PaneFeed::Fold(const std::string& bytes)
{
    std::string shown;
    shown.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        // A NUL between the CR and the LF of a line break leaves it one.
        if (c == '\0') {
            shown += c;
            continue;
        }
        if (c == '\n' && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        m_afterCr = c == '\r';
        if (c == '\r' || c == '\n')
            shown += m_lineBreak;
        else
            shown += c;
    }
    return shown;
}

} // namespace vantrel
