#pragma once
// The window of one modal dialog, built from its template: a widget per
// control at the template's place (dialog units scaled by the dialog font),
// the tool bar, the window frame the template asks for. It hands the
// operator's keys, focus changes, close box and menu to the dialog, and
// brings controls up to the dialog's state when the host asks it to.
#include "framework/DialogTemplate.h"
#include "framework/HostWindow.h"

#include <QDialog>
#include <QSize>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class CDialog;
class QToolBar;

namespace vantrel {

class QtControl;

class QtDialogView : public QDialog, public HostWindow {
public:
    // The controls of `dlg` must exist. A view without a parent is a window
    // of its own, with its own task-bar entry.
    QtDialogView(CDialog& dlg, QWidget* parent);
    ~QtDialogView() override;

    CDialog& Dialog() const { return m_dlg; }
    // The dialog's base units in pixels: average character width and height
    // of the dialog font.
    QSize BaseUnits() const { return m_base; }
    // A rectangle in dialog units as client pixels.
    QRect MapDialogRect(const DlgRect& rect) const;
    // The widget of control `id`, or of the control at `index` in the
    // template's list (controls without an id have one too); null if none.
    QWidget* ControlWidget(int id) const;
    QWidget* TemplateWidget(std::size_t index) const;
    QToolBar* ToolBar() const { return m_toolBar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RefreshControl(int id) override;
    void FocusControl(int id) override;
    void SetUpFrame(bool topLevel);
    void BuildControls();
    void BuildToolBar();
    QRect Place(const ControlTemplate& tpl) const;
    QtControl* ControlOf(const QWidget* widget) const;
    bool KeyPressed(QWidget* target, int key);
    void FocusMoved(QWidget* now);

    CDialog& m_dlg;
    const DialogTemplate& m_tpl;
    QSize m_base;
    std::vector<std::unique_ptr<QtControl>> m_controls; // in template order
    std::unordered_map<int, QtControl*> m_byId;
    std::unordered_map<const QWidget*, QtControl*> m_byWidget;
    QToolBar* m_toolBar = nullptr;
    QMetaObject::Connection m_focusWatch;
};

} // namespace vantrel
