#pragma once
// One control of a dialog window: the widget that shows it, built from the
// control's template, and the state it shows, so that a refresh touches only
// what differs. The operator's input on the widget goes to the dialog.
#include "framework/ControlState.h"
#include "framework/ControlView.h"
#include "framework/DialogTemplate.h"
#include "framework/ShownControl.h"

class CDialog;
class QComboBox;
class QFont;
class QLineEdit;
class QRect;
class QString;
class QWidget;

namespace vantrel {

class QtControl : public ControlView {
public:
    // `state` is the control's state when the window is built (controls
    // without an id have no state of their own: the template's).
    QtControl(QWidget* parent, CDialog& dlg, const ControlTemplate& tpl, const ControlState& state, const QRect& place);
    QtControl(const QtControl&) = delete;
    QtControl& operator=(const QtControl&) = delete;

    int Id() const { return m_tpl.id; }
    ControlKind Kind() const { return m_tpl.kind; }
    QWidget* Widget() const { return m_widget; }
    // True when `widget` is the edit field of this control, a combo box
    // with an edit field.
    bool IsEditField(const QWidget* widget) const;

private:
    QWidget* Create(QWidget* parent);
    void ConnectInput();
    void TypedInto(QLineEdit* edit, const QString& text);
    void ShowVisible(bool visible) override;
    void ShowEnabled(bool enabled) override;
    // A field's palette; a colour cell paints its own.
    void ShowColours(const ControlState& state) override;
    // A text too wide for its control is shown in a smaller font.
    void ShowText(const ControlState& state) override;
    void ShowList(const ControlState& state, const ShownControl::Changes& changes) override;
    void ShowBar(const ControlState& state, const ShownControl::Changes& changes) override;
    void ShowPane() override;
    void RepaintSky() override;
    void SelectAllText() override;
    static void FitOpenList(QComboBox* combo);
    // The dialog font, or its large form for a kLarge control.
    QFont BaseFont() const;
    // The width a text of this control may take.
    int TextRoom() const;
    void FitText(const QString& text);

    CDialog& m_dlg;
    const ControlTemplate& m_tpl;
    QWidget* m_widget;
};

} // namespace vantrel
