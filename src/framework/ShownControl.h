#pragma once
// What a window host's view of one control has shown of the control's
// state, and which parts of a newer state differ from it, so that a refresh
// touches only those. The widgets themselves are the host's.
#include "framework/ControlState.h"
#include "framework/DialogTemplate.h"

#include <optional>

class CDialog;

namespace vantrel {

class ShownControl {
public:
    // The parts of a state that a view shows anew; on the first showing
    // every part is new, except the colours of fields and panes, which keep
    // the system's until the dialog sets its own.
    struct Changes {
        bool first = true;
        bool visible = true;
        bool enabled = true;
        bool colours = false; // text or back colour differ from those shown
        bool items = true;
        bool itemTips = true;
        bool range = true;
        bool pos = true;
        bool barColour = false; // a bar colour is set and not the one shown
        bool selectAll = false; // the dialog asked anew to select the whole text
    };

    ShownControl(const CDialog& dlg, const ControlTemplate& tpl);

    // The control's state to show now, or none when the dialog has no such
    // control (any more). A pane's text is left out: its view takes only
    // what is new from the pane's journal, as copying the whole text of a
    // long pane at every change would cost more than the change itself.
    std::optional<ControlState> Now() const;
    Changes Compare(const ControlState& state) const;
    // `state` is what the view shows from now on.
    void Showing(const ControlState& state);

private:
    const CDialog& m_dlg;
    const ControlTemplate& m_tpl;
    bool m_any = false;
    ControlState m_shown;
};

} // namespace vantrel
