#include "framework/ControlState.h"

#include <algorithm>
#include <cctype>

namespace vantrel {

// List boxes sort as the system does: by text, without regard to case.
bool ControlState::ItemLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

ControlState ControlState::FromTemplate(const ControlTemplate& tpl)
{
    ControlState state;
    state.id = tpl.id;
    state.kind = tpl.kind;
    state.text = tpl.text;
    state.visible = (tpl.style & kHidden) == 0;
    state.enabled = (tpl.style & kDisabled) == 0;
    state.items = tpl.items;
    if (tpl.style & kSorted)
        std::stable_sort(state.items.begin(), state.items.end(), ItemLess);
    if (tpl.kind == ControlKind::DropDownList)
        state.text.clear();
    return state;
}

} // namespace vantrel
