#pragma once
// Dialog templates as data: what a dialog resource holds (controls with their
// kind, initial text, rectangle in dialog units and style), plus the tool bar.
#include <string>
#include <vector>

namespace vantrel {

enum class ControlKind {
    Static,        // plain text label
    ColorStatic,   // text label with run-time text and background colours
    Edit,
    Button,
    DefButton,     // the default push button
    CheckBox,
    GroupBox,
    DropDownList,  // combo box without an edit field
    DropDownCombo, // combo box with an editable field
    ProgressH,     // horizontal progress bar
    ProgressV,     // vertical progress bar
    RichEdit,      // multi-line text pane that grows at its end
    SkyView,       // the owner-drawn sky picture
    Icon,
};

// Style flags; several may be combined.
enum ControlStyle : unsigned {
    kStyleNone = 0,
    kHidden = 1u << 0,
    kDisabled = 1u << 1,
    kCentre = 1u << 2,
    kRight = 1u << 3,
    kUpperCase = 1u << 4,
    kSorted = 1u << 5,
    kSmooth = 1u << 6,
    kBorder = 1u << 7,
    kVScroll = 1u << 8,
    kHScroll = 1u << 9,
    kReadOnly = 1u << 10,
    // Text in a large bold form of the dialog font, read from a step away
    // (labels, colour cells and fields).
    kLarge = 1u << 11,
};

// How many times the dialog font's size a kLarge text is.
inline constexpr double kLargeTextScale = 2.5;

struct DlgRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ControlTemplate {
    int id = -1;
    ControlKind kind = ControlKind::Static;
    std::string text;
    DlgRect rect;
    unsigned style = kStyleNone;
    std::vector<std::string> items; // initial list of a combo box
};

struct ToolBarButton {
    int command = 0;   // 0 stands for a separator
    std::string label; // tool tip and accessible name
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0; // dialog units
    int height = 0;
    std::string fontName;
    int fontPoints = 9;
    bool minimizeBox = false;
    int toolBarId = 0; // 0: no tool bar
    std::vector<ToolBarButton> toolBar;
    std::vector<ControlTemplate> controls;

    const ControlTemplate* Find(int controlId) const
    {
        for (const auto& c : controls) {
            if (c.id == controlId)
                return &c;
        }
        return nullptr;
    }
};

} // namespace vantrel
