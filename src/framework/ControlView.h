#pragma once
// A window host's view of one control: decides from the control's state
// and what the view has shown of it which parts to show anew, and hands
// those to the toolkit's widget through the primitives below, so that a
// refresh touches only what differs.
#include "framework/ControlState.h"
#include "framework/DialogTemplate.h"
#include "framework/ShownControl.h"

class CDialog;

namespace vantrel {

class ControlView {
public:
    ControlView(const CDialog& dlg, const ControlTemplate& tpl);
    virtual ~ControlView() = default;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    // Brings the widget up to the control's current state.
    void Refresh();

protected:
    // Shows `state`: all of it the first time, then what differs.
    void Show(const ControlState& state);

private:
    virtual void ShowVisible(bool visible) = 0;
    virtual void ShowEnabled(bool enabled) = 0;
    // The colours of a field, a pane or a colour cell.
    virtual void ShowColours(const ControlState& state) = 0;
    // The text (and the check of a check box) of the other kinds.
    virtual void ShowText(const ControlState& state) = 0;
    virtual void ShowList(const ControlState& state, const ShownControl::Changes& changes) = 0;
    virtual void ShowBar(const ControlState& state, const ShownControl::Changes& changes) = 0;
    // A pane takes what is new in its journal.
    virtual void ShowPane() = 0;
    virtual void RepaintSky() = 0;
    // Selects the whole text of a field, after its text is shown.
    virtual void SelectAllText() = 0;

    // Fields and panes keep the system's colours until the dialog sets its
    // own; a colour cell shows its colours from the start.
    static bool ColoursToShow(ControlKind kind, const ShownControl::Changes& changes);

    const ControlKind m_kind;
    ShownControl m_shown;
};

} // namespace vantrel
