#include "framework/ShownControl.h"

#include "framework/CDialog.h"

namespace vantrel {

ShownControl::ShownControl(const CDialog& dlg, const ControlTemplate& tpl) : m_dlg(dlg), m_tpl(tpl) {}

std::optional<ControlState> ShownControl::Now() const
{
    const int id = m_tpl.id;
    if (m_tpl.kind != ControlKind::RichEdit)
        return m_dlg.Snapshot(id);
    if (!m_dlg.HasControl(id))
        return std::nullopt;
    ControlState state;
    state.id = id;
    state.kind = m_tpl.kind;
    state.visible = m_dlg.IsItemVisible(id);
    state.enabled = m_dlg.IsItemEnabled(id);
    state.textColor = m_dlg.GetItemTextColor(id);
    state.backColor = m_dlg.GetItemBackColor(id);
    return state;
}

ShownControl::Changes ShownControl::Compare(const ControlState& state) const
{
    Changes changes;
    changes.first = !m_any;
    changes.colours = state.textColor != m_shown.textColor || state.backColor != m_shown.backColor;
    changes.barColour = state.hasBarColor &&
                        (changes.first || !m_shown.hasBarColor || state.barColor != m_shown.barColor);
    changes.selectAll = state.selectAlls != m_shown.selectAlls;
    if (changes.first)
        return changes;
    changes.visible = state.visible != m_shown.visible;
    changes.enabled = state.enabled != m_shown.enabled;
    changes.items = state.items != m_shown.items;
    changes.itemTips = state.itemTips != m_shown.itemTips;
    changes.range = state.rangeMin != m_shown.rangeMin || state.rangeMax != m_shown.rangeMax;
    changes.pos = state.pos != m_shown.pos;
    return changes;
}

void ShownControl::Showing(const ControlState& state)
{
    m_shown = state;
    m_any = true;
}

} // namespace vantrel
