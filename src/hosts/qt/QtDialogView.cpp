#include "hosts/qt/QtDialogView.h"

#include "framework/CDialog.h"
#include "hosts/qt/QtArtwork.h"
#include "hosts/qt/QtControl.h"

#include "res/resource.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>

#include <cmath>

#include <utility>
#include <vector>

namespace vantrel {

namespace {

// A closed drop-down combo is as high as an edit field with a frame; the
// template's height includes the dropped list.
constexpr int kClosedComboHeight = 13;

QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

// The template's font. The classic Chinese system font is rarely present
// on this platform; CJK fonts of the free desktops stand in for it, so that
// Chinese texts render. Those whose Latin letters share one half width, as
// the classic font's do, come first: the templates' texts fit their places.
QFont DialogFont(const DialogTemplate& tpl)
{
    QStringList families;
    if (!tpl.fontName.empty())
        families << ToQString(tpl.fontName);
    families << "SimSun" << "NSimSun" << "AR PL UMing CN" << "WenQuanYi Micro Hei Mono" << "Noto Sans Mono CJK SC"
             << "WenQuanYi Micro Hei" << "Noto Sans CJK SC";
    QFont font;
    font.setFamilies(families);
    font.setPointSize(tpl.fontPoints);
    return font;
}

// Dialog base units as the classic desktop takes them from the dialog font:
// the rounded average width of the 52 letters, and the font's height.
QSize BaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

int MulDiv(int value, int numerator, int denominator)
{
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

bool IsCombo(ControlKind kind)
{
    return kind == ControlKind::DropDownList || kind == ControlKind::DropDownCombo;
}

} // namespace

QtDialogView::QtDialogView(CDialog& dlg, QWidget* parent)
    : QDialog(parent), HostWindow(dlg), m_dlg(dlg), m_tpl(dlg.Template())
{
    SetUpFrame(parent == nullptr);
    BuildControls();
    if (m_tpl.toolBarId != 0)
        BuildToolBar();
    // Keys are looked at before any widget sees them; focus changes of the
    // whole application are filtered to this window's.
    qApp->installEventFilter(this);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusMoved(now); });
}

QtDialogView::~QtDialogView()
{
    // Destroying the widgets moves the focus; by then this view is half gone.
    disconnect(m_focusWatch);
    qApp->removeEventFilter(this);
}

void QtDialogView::SetUpFrame(bool topLevel)
{
    Qt::WindowFlags flags = (topLevel ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_tpl.minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(ToQString(m_tpl.caption));
    setWindowIcon(ProgramIcon());
    setFont(DialogFont(m_tpl));
    m_base = BaseUnitsOf(font());
    setFixedSize(MapDialogRect({0, 0, m_tpl.width, m_tpl.height}).size());
}

void QtDialogView::BuildControls()
{
    for (const auto& tpl : m_tpl.controls) {
        const auto snapshot = tpl.id == IDC_STATIC ? std::nullopt : m_dlg.Snapshot(tpl.id);
        auto control = std::make_unique<QtControl>(this, m_dlg, tpl, snapshot ? *snapshot : ControlState::FromTemplate(tpl),
                                                   Place(tpl));
        if (tpl.id != IDC_STATIC)
            m_byId[tpl.id] = control.get();
        m_byWidget[control->Widget()] = control.get();
        m_controls.push_back(std::move(control));
    }
    // Group boxes only frame the others, which stay on top of them.
    for (const auto& control : m_controls) {
        if (control->Kind() == ControlKind::GroupBox)
            control->Widget()->lower();
    }
}

void QtDialogView::BuildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const auto& button : m_tpl.toolBar) {
        if (button.command == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(ToolBarIcon(button.command), ToQString(button.label));
        const int command = button.command;
        connect(action, &QAction::triggered, this, [this, command] { m_dlg.UserCommand(command); });
    }
    // The bar takes the top left of the client area, over a band that the
    // controls leave free; the controls keep their places.
    m_toolBar->adjustSize();
    m_toolBar->move(0, 0);
    m_toolBar->raise();
}

QRect QtDialogView::MapDialogRect(const DlgRect& rect) const
{
    // Edges are mapped rather than sizes, so that neighbouring controls meet
    // as they do in dialog units.
    const int left = MulDiv(rect.x, m_base.width(), 4);
    const int top = MulDiv(rect.y, m_base.height(), 8);
    const int right = MulDiv(rect.x + rect.width, m_base.width(), 4);
    const int bottom = MulDiv(rect.y + rect.height, m_base.height(), 8);
    return QRect(left, top, right - left, bottom - top);
}

QRect QtDialogView::Place(const ControlTemplate& tpl) const
{
    QRect place = MapDialogRect(tpl.rect);
    if (IsCombo(tpl.kind))
        place.setHeight(MulDiv(kClosedComboHeight, m_base.height(), 8));
    return place;
}

QWidget* QtDialogView::ControlWidget(int id) const
{
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second->Widget();
}

QWidget* QtDialogView::TemplateWidget(std::size_t index) const
{
    return index < m_controls.size() ? m_controls[index]->Widget() : nullptr;
}

QtControl* QtDialogView::ControlOf(const QWidget* widget) const
{
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        const auto it = m_byWidget.find(w);
        if (it != m_byWidget.end())
            return it->second;
    }
    return nullptr;
}

void QtDialogView::RefreshControl(int id)
{
    if (const auto it = m_byId.find(id); it != m_byId.end())
        it->second->Refresh();
}

void QtDialogView::FocusControl(int id)
{
    if (QWidget* target = ControlWidget(id); target && target != focusWidget() && !target->isAncestorOf(focusWidget()))
        target->setFocus();
}

bool QtDialogView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == this && KeyPressed(target, static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool QtDialogView::KeyPressed(QWidget* target, int key)
{
    // Enter and Escape belong to the dialog, which decides what they do;
    // the toolkit's own handling (default button, closing) never runs.
    Msg msg;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        msg.key = Key::Return;
    else if (key == Qt::Key_Escape)
        msg.key = Key::Escape;
    else
        return false;
    const QtControl* control = ControlOf(target);
    msg.type = MsgType::KeyDown;
    msg.focusId = control ? control->Id() : IDC_STATIC;
    msg.inComboEdit = control && control->IsEditField(target);
    m_dlg.UserKey(msg);
    return true;
}

void QtDialogView::FocusMoved(QWidget* now)
{
    if (!now || now->window() != this)
        return;
    const QtControl* control = ControlOf(now);
    m_dlg.UserFocus(control ? control->Id() : IDC_STATIC);
}

void QtDialogView::closeEvent(QCloseEvent* event)
{
    // The close box asks the dialog; the window closes when the dialog ends.
    event->ignore();
    m_dlg.UserClose();
}

void QtDialogView::contextMenuEvent(QContextMenuEvent* event)
{
    // The window manager's menu cannot take items of ours: the items that a
    // dialog adds to its system menu (the about item of the main window) are
    // offered on its background instead.
    const auto items = m_dlg.SystemMenuItems();
    if (items.empty())
        return;
    QMenu menu(this);
    std::vector<std::pair<QAction*, unsigned>> actions;
    for (const auto& [command, text] : items)
        actions.emplace_back(menu.addAction(ToQString(text)), command);
    QAction* chosen = menu.exec(event->globalPos());
    for (const auto& [action, command] : actions) {
        if (action == chosen)
            m_dlg.UserSysCommand(command);
    }
}

} // namespace vantrel
