#include "framework/ControlView.h"

namespace vantrel {

ControlView::ControlView(const CDialog& dlg, const ControlTemplate& tpl) : m_kind(tpl.kind), m_shown(dlg, tpl) {}

void ControlView::Refresh()
{
    if (const auto state = m_shown.Now())
        Show(*state);
}

void ControlView::Show(const ControlState& state)
{
    const ShownControl::Changes changes = m_shown.Compare(state);
    if (changes.visible)
        ShowVisible(state.visible);
    if (changes.enabled)
        ShowEnabled(state.enabled);
    if (ColoursToShow(m_kind, changes))
        ShowColours(state);

    switch (m_kind) {
    case ControlKind::DropDownList:
    case ControlKind::DropDownCombo:
        ShowList(state, changes);
        break;
    case ControlKind::ProgressH:
    case ControlKind::ProgressV:
        ShowBar(state, changes);
        break;
    case ControlKind::RichEdit:
        ShowPane();
        break;
    case ControlKind::SkyView:
        RepaintSky();
        break;
    case ControlKind::Icon:
        break;
    default:
        ShowText(state);
        break;
    }
    if (m_kind == ControlKind::Edit && changes.selectAll)
        SelectAllText();
    m_shown.Showing(state);
}

bool ControlView::ColoursToShow(ControlKind kind, const ShownControl::Changes& changes)
{
    switch (kind) {
    case ControlKind::ColorStatic:
        return changes.first || changes.colours;
    case ControlKind::Edit:
    case ControlKind::RichEdit:
        return !changes.first && changes.colours;
    default:
        return false;
    }
}

} // namespace vantrel
