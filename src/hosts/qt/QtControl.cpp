#include "hosts/qt/QtControl.h"

#include "framework/CDialog.h"
#include "hosts/qt/QtArtwork.h"
#include "hosts/qt/QtColorStatic.h"
#include "hosts/qt/QtSkyView.h"
#include "hosts/qt/QtTextPane.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace vantrel {

namespace {

// How far a text may shrink to fit its control, and in what steps (points).
constexpr double kSmallestFontShare = 0.75;
constexpr double kFontStep = 0.25;
// What a push button's frame and focus rectangle take on either side.
constexpr int kButtonTextInset = 2;

QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

QColor ToQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

Qt::Alignment HorizontalAlignment(unsigned style)
{
    if (style & kCentre)
        return Qt::AlignHCenter;
    if (style & kRight)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Upper-case controls turn typed letters into capitals as the dialog does:
// ASCII letters only, so that the view and the dialog's text stay equal.
QString AsciiUpper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

// The panes show their text in the station's 9-point pane font.
QFont PaneFont()
{
    QFont font;
    font.setFamilies({"Arial", "Liberation Sans", "DejaVu Sans", "WenQuanYi Micro Hei"});
    font.setPointSize(9);
    return font;
}

} // namespace

QtControl::QtControl(QWidget* parent, CDialog& dlg, const ControlTemplate& tpl, const ControlState& state,
                     const QRect& place)
    : ControlView(dlg, tpl), m_dlg(dlg), m_tpl(tpl), m_widget(Create(parent))
{
    m_widget->setGeometry(place);
    m_widget->setProperty("controlId", tpl.id);
    if (tpl.style & kLarge)
        m_widget->setFont(BaseFont());
    Show(state);
    ConnectInput();
}

QWidget* QtControl::Create(QWidget* parent)
{
    const unsigned style = m_tpl.style;
    switch (m_tpl.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(HorizontalAlignment(style) | Qt::AlignTop);
        return label;
    }
    case ControlKind::ColorStatic:
        return new QtColorStatic(parent, HorizontalAlignment(style));
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(parent);
        edit->setAlignment(HorizontalAlignment(style) | Qt::AlignVCenter);
        edit->setReadOnly(style & kReadOnly);
        return edit;
    }
    case ControlKind::Button:
    case ControlKind::DefButton: {
        auto* button = new QPushButton(parent);
        // Enter belongs to the dialog: no button presses itself on Enter.
        button->setAutoDefault(false);
        button->setDefault(m_tpl.kind == ControlKind::DefButton);
        return button;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(parent);
    case ControlKind::GroupBox: {
        // The frame runs half a line below the top with the title on it, as
        // the templates' places expect.
        auto* group = new QGroupBox(parent);
        group->setStyleSheet("QGroupBox { border: 1px solid palette(mid); margin-top: 0.5em; }"
                             "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }");
        return group;
    }
    case ControlKind::DropDownList:
    case ControlKind::DropDownCombo: {
        auto* combo = new QComboBox(parent);
        if (m_tpl.kind == ControlKind::DropDownCombo) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // The field takes what is typed, letter by letter, without
            // completing it from the list.
            combo->setCompleter(nullptr);
        }
        return combo;
    }
    case ControlKind::ProgressH:
    case ControlKind::ProgressV: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setOrientation(m_tpl.kind == ControlKind::ProgressH ? Qt::Horizontal : Qt::Vertical);
        return bar;
    }
    case ControlKind::RichEdit: {
        auto* pane = new QtTextPane(parent, style & kHScroll);
        pane->setFont(PaneFont());
        return pane;
    }
    case ControlKind::SkyView:
        return new QtSkyView(parent, m_dlg, m_tpl.id, style & kBorder);
    case ControlKind::Icon: {
        auto* icon = new QLabel(parent);
        icon->setPixmap(ProgramIcon().pixmap(32, 32));
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return icon;
    }
    }
    return new QWidget(parent);
}

void QtControl::ConnectInput()
{
    const int id = m_tpl.id;
    CDialog& dlg = m_dlg;
    switch (m_tpl.kind) {
    case ControlKind::Edit: {
        auto* edit = static_cast<QLineEdit*>(m_widget);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit](const QString& text) { TypedInto(edit, text); });
        break;
    }
    case ControlKind::Button:
    case ControlKind::DefButton:
    case ControlKind::CheckBox: {
        auto* button = static_cast<QAbstractButton*>(m_widget);
        QObject::connect(button, &QAbstractButton::clicked, button, [&dlg, id] { dlg.UserClicked(id); });
        break;
    }
    case ControlKind::DropDownList:
    case ControlKind::DropDownCombo: {
        auto* combo = static_cast<QComboBox*>(m_widget);
        QObject::connect(combo, &QComboBox::activated, combo, [&dlg, id](int index) { dlg.UserSelected(id, index); });
        // The closed box may be too narrow for its text: the tip shows it whole.
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo](const QString& text) { combo->setToolTip(text); });
        if (QLineEdit* edit = combo->lineEdit()) {
            QObject::connect(edit, &QLineEdit::textEdited, edit,
                             [this, edit](const QString& text) { TypedInto(edit, text); });
        }
        break;
    }
    default:
        break;
    }
}

void QtControl::TypedInto(QLineEdit* edit, const QString& text)
{
    QString typed = text;
    if (m_tpl.style & kUpperCase) {
        typed = AsciiUpper(text);
        if (typed != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(typed);
            edit->setCursorPosition(cursor);
        }
    }
    m_dlg.UserEdited(m_tpl.id, typed.toStdString());
}

bool QtControl::IsEditField(const QWidget* widget) const
{
    if (m_tpl.kind != ControlKind::DropDownCombo)
        return false;
    // Keys typed into an editable combo box reach the box itself, which
    // hands them on to its field: either is the field to the dialog.
    return widget && (widget == m_widget || widget == static_cast<QComboBox*>(m_widget)->lineEdit());
}

void QtControl::ShowVisible(bool visible)
{
    m_widget->setVisible(visible);
}

void QtControl::ShowEnabled(bool enabled)
{
    m_widget->setEnabled(enabled);
}

void QtControl::ShowPane()
{
    static_cast<QtTextPane*>(m_widget)->Catch(m_dlg, m_tpl.id);
}

void QtControl::RepaintSky()
{
    m_widget->update();
}

void QtControl::SelectAllText()
{
    static_cast<QLineEdit*>(m_widget)->selectAll();
}

void QtControl::ShowText(const ControlState& state)
{
    const QString text = ToQString(state.text);
    switch (m_tpl.kind) {
    case ControlKind::ColorStatic: {
        auto* cell = static_cast<QtColorStatic*>(m_widget);
        if (cell->Text() != text) {
            cell->SetText(text);
            FitText(text);
        }
        // Every change repaints, also one that sets the colour shown.
        cell->update();
        break;
    }
    case ControlKind::Static: {
        auto* label = static_cast<QLabel*>(m_widget);
        if (label->text() != text) {
            label->setText(text);
            FitText(text);
        }
        break;
    }
    case ControlKind::Edit: {
        // Compared with the field, not with the last state: the operator
        // types into it.
        auto* edit = static_cast<QLineEdit*>(m_widget);
        if (edit->text() != text)
            edit->setText(text);
        break;
    }
    case ControlKind::Button:
    case ControlKind::DefButton:
    case ControlKind::CheckBox: {
        auto* button = static_cast<QAbstractButton*>(m_widget);
        if (button->text() != text) {
            button->setText(text);
            FitText(text);
        }
        if (auto* check = qobject_cast<QCheckBox*>(button)) {
            const Qt::CheckState shown =
                state.check == 0 ? Qt::Unchecked : (state.check == 1 ? Qt::Checked : Qt::PartiallyChecked);
            if (check->checkState() != shown)
                check->setCheckState(shown);
        }
        break;
    }
    case ControlKind::GroupBox: {
        auto* group = static_cast<QGroupBox*>(m_widget);
        if (group->title() != text)
            group->setTitle(text);
        break;
    }
    default:
        break;
    }
}

QFont QtControl::BaseFont() const
{
    QFont font = m_widget->parentWidget()->font();
    if (m_tpl.style & kLarge) {
        font.setPointSizeF(font.pointSizeF() * kLargeTextScale);
        font.setBold(true);
    }
    return font;
}

int QtControl::TextRoom() const
{
    const QStyle* style = m_widget->style();
    switch (m_tpl.kind) {
    case ControlKind::Button:
    case ControlKind::DefButton:
        // The frame and the focus rectangle inside it.
        return m_widget->width() - 2 * kButtonTextInset;
    case ControlKind::CheckBox:
        return m_widget->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_widget) -
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_widget);
    default:
        return m_widget->contentsRect().width();
    }
}

void QtControl::FitText(const QString& text)
{
    // The templates' places were measured in a classic font narrower than
    // the fonts of this desktop: a text too wide for its control is shown
    // in a smaller size of the dialog font rather than cut off.
    const QFont dialogFont = BaseFont();
    QFont font = dialogFont;
    const int room = TextRoom();
    const double smallest = dialogFont.pointSizeF() * kSmallestFontShare;
    while (room > 0 && QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > smallest)
        font.setPointSizeF(std::max(smallest, font.pointSizeF() - kFontStep));
    if (m_widget->font() != font)
        m_widget->setFont(font);
}

void QtControl::ShowList(const ControlState& state, const ShownControl::Changes& changes)
{
    auto* combo = static_cast<QComboBox*>(m_widget);
    const QSignalBlocker quiet(combo);
    if (changes.items || changes.itemTips) {
        combo->clear();
        for (std::size_t i = 0; i < state.items.size(); ++i) {
            combo->addItem(ToQString(state.items[i]));
            if (i < state.itemTips.size() && !state.itemTips[i].empty())
                combo->setItemData(static_cast<int>(i), ToQString(state.itemTips[i]), Qt::ToolTipRole);
        }
        FitOpenList(combo);
    }
    // While the operator types into the edit field the dialog has no
    // selection; the list keeps its place so that the field is not reset.
    const bool selects = !combo->isEditable() || state.curSel >= 0;
    if (selects && combo->currentIndex() != state.curSel)
        combo->setCurrentIndex(state.curSel);
    if (combo->isEditable()) {
        const QString text = ToQString(state.text);
        if (combo->currentText() != text)
            combo->setEditText(text);
    }
    combo->setToolTip(combo->currentText());
}

void QtControl::FitOpenList(QComboBox* combo)
{
    // The open list is at least as wide as its longest entry, however narrow
    // the closed box is: port paths are long.
    const QFontMetrics metrics(combo->view()->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    const int frame = 2 * combo->view()->frameWidth();
    const int scrollBar = combo->view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    constexpr int kItemMargins = 16;
    combo->view()->setMinimumWidth(widest + kItemMargins + frame + scrollBar);
}

void QtControl::ShowBar(const ControlState& state, const ShownControl::Changes& changes)
{
    auto* bar = static_cast<QProgressBar*>(m_widget);
    if (changes.range) {
        // An empty range would make the bar show its busy animation.
        bar->setRange(state.rangeMin, std::max(state.rangeMax, state.rangeMin + 1));
    }
    if (changes.pos)
        bar->setValue(state.pos);
    if (changes.barColour) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Highlight, ToQColor(state.barColor));
        bar->setPalette(palette);
    }
}

void QtControl::ShowColours(const ControlState& state)
{
    if (m_tpl.kind == ControlKind::ColorStatic) {
        static_cast<QtColorStatic*>(m_widget)->SetColours(ToQColor(state.textColor), ToQColor(state.backColor));
        return;
    }
    QPalette palette = m_widget->palette();
    palette.setColor(QPalette::Base, ToQColor(state.backColor));
    palette.setColor(QPalette::Text, ToQColor(state.textColor));
    m_widget->setPalette(palette);
}

} // namespace vantrel
