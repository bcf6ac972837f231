#pragma once
// The run-time state of one control: what the last write put there.
#include "framework/DialogTemplate.h"
#include "framework/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

struct ControlState {
    int id = -1;
    ControlKind kind = ControlKind::Static;
    std::string text;
    bool visible = true;
    bool enabled = true;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backColor = kButtonFace;
    bool hasBarColor = false;
    COLORREF barColor = RGB(0, 0, 0);
    int rangeMin = 0;
    int rangeMax = 100;
    int pos = 0;
    std::vector<std::string> items;
    // One tool tip per item, in step with `items`; empty: none.
    std::vector<std::string> itemTips;
    int curSel = -1;
    int check = 0;
    // Counts replacements of the whole text; a view that has shown part of a
    // pane appends only what is new while this count stays the same.
    std::uint64_t textResets = 0;
    // Counts the dialog's requests to select the whole text of a field; a
    // view selects it when the count has grown since it last looked.
    std::uint64_t selectAlls = 0;

    // The state a control starts with: what its template says.
    static ControlState FromTemplate(const ControlTemplate& tpl);
    // The order of a sorted list: by text, without regard to case.
    static bool ItemLess(const std::string& a, const std::string& b);
};

} // namespace vantrel
