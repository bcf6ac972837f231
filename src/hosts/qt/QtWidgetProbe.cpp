#include "hosts/qt/QtWidgetProbe.h"

#include "hosts/qt/QtColorStatic.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace vantrel {

namespace {

constexpr int kPeriodMs = 200;

// A line edit keeps this many pixels free beside its text, inside its frame.
constexpr int kLineEditMarginX = 2;
constexpr int kLineEditMarginY = 1;

QJsonArray RectJson(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QJsonArray PointJson(const QPoint& p)
{
    return {p.x(), p.y()};
}

QRect GlobalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// What the widget's parents leave of it on the screen: each parent clips
// its children to its own rectangle.
QRect VisibleRect(const QWidget* widget)
{
    QRect visible = GlobalRect(widget);
    for (const QWidget* p = widget->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        visible &= GlobalRect(p);
    return visible;
}

QJsonValue VariantJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QRect:
        return RectJson(value.toRect());
    case QMetaType::QRectF:
        return RectJson(value.toRectF().toRect());
    case QMetaType::QPoint:
        return PointJson(value.toPoint());
    case QMetaType::QPointF:
        return PointJson(value.toPointF().toPoint());
    case QMetaType::QSize:
        return QJsonArray{value.toSize().width(), value.toSize().height()};
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value.toString();
    default:
        break;
    }
    if (value.canConvert<QVariantList>()) {
        QJsonArray items;
        for (const QVariant& item : value.toList())
            items.append(VariantJson(item));
        return items;
    }
    return QJsonValue::fromVariant(value);
}

QString WidgetText(const QWidget* widget)
{
    if (auto* coloured = dynamic_cast<const QtColorStatic*>(widget))
        return coloured->Text();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    if (auto* pane = qobject_cast<const QPlainTextEdit*>(widget))
        return pane->toPlainText();
    if (auto* pane = qobject_cast<const QTextEdit*>(widget))
        return pane->toPlainText();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return {};
}

// A part of a closed combo box (its edit field, its arrow), in widget pixels.
QRect ComboPart(const QComboBox* combo, QStyle::SubControl part)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, part, combo);
}

// The rectangle in widget pixels that the widget's style gives its text, or
// none for widgets whose text is not drawn on one line in a fixed place.
std::optional<QRect> TextRoom(const QWidget* widget)
{
    const QStyle* style = widget->style();
    if (dynamic_cast<const QtColorStatic*>(widget))
        return widget->rect();
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap() || label->text().isEmpty())
            return std::nullopt;
        const int margin = label->margin() + qMax(label->indent(), 0);
        return label->contentsRect().adjusted(margin, label->margin(), -margin, -label->margin());
    }
    if (auto* check = qobject_cast<const QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    }
    if (auto* button = qobject_cast<const QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // The edit field of a combo box is judged with its combo box.
        if (qobject_cast<const QComboBox*>(edit->parentWidget()))
            return std::nullopt;
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QRect inner = style->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        return inner.adjusted(margins.left() + kLineEditMarginX, margins.top() + kLineEditMarginY,
                              -margins.right() - kLineEditMarginX, -margins.bottom() - kLineEditMarginY);
    }
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return ComboPart(combo, QStyle::SC_ComboBoxEditField);
    return std::nullopt;
}

// Whether the widget's text, in the widget's font, fits the room its style
// gives it; null for widgets that have no such room.
QJsonValue TextFits(const QWidget* widget, const QString& text)
{
    const std::optional<QRect> room = TextRoom(widget);
    if (!room)
        return QJsonValue::Null;
    const QFontMetrics metrics(widget->font());
    int width = 0;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    const int height = metrics.height() + (static_cast<int>(lines.size()) - 1) * metrics.lineSpacing();
    return width <= room->width() && height <= room->height();
}

// The rows of a combo box's open list, where the operator sees and clicks them.
QJsonObject OpenList(const QComboBox* combo)
{
    const QAbstractItemView* view = combo->view();
    const QRect viewport = GlobalRect(view->viewport());
    const QFontMetrics metrics(view->font());
    QJsonArray rows;
    for (int row = 0; row < combo->count(); ++row) {
        const QRect place = view->visualRect(combo->model()->index(row, combo->modelColumn()));
        const QRect global = place.translated(viewport.topLeft()) & viewport;
        rows.append(QJsonObject{{"text", combo->itemText(row)},
                                {"rect", RectJson(global)},
                                {"textWidth", metrics.horizontalAdvance(combo->itemText(row))}});
    }
    return {{"geometry", RectJson(GlobalRect(view->window()))}, {"viewport", RectJson(viewport)}, {"rows", rows}};
}

} // namespace

void QtWidgetProbe::StartIfAsked()
{
    static QPointer<QtWidgetProbe> running;
    const char* file = std::getenv("VANTREL_UI_PROBE");
    if (!file || !*file || running || !qApp)
        return;
    running = new QtWidgetProbe(QString::fromLocal8Bit(file));
}

QtWidgetProbe::QtWidgetProbe(const QString& file) : QObject(qApp), m_file(file), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, [this] { Tick(); });
    m_timer->start(kPeriodMs);
}

void QtWidgetProbe::Tick()
{
    ServeShotRequest();
    WriteReport();
}

void QtWidgetProbe::WriteReport() const
{
    QJsonArray windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            windows.append(DescribeWindow(window));
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{"windows", windows}}).toJson(QJsonDocument::Compact);
    const QString temporary = m_file + ".tmp";
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return;
    out.close();
    std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_file).constData());
}

QJsonObject QtWidgetProbe::DescribeWindow(QWidget* window)
{
    QJsonArray widgets;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->window() == window)
            widgets.append(DescribeWidget(widget));
    }
    return {{"title", window->windowTitle()},
            {"class", window->metaObject()->className()},
            {"geometry", RectJson(GlobalRect(window))},
            {"devicePixelRatio", window->devicePixelRatioF()},
            {"active", window->isActiveWindow()},
            {"widgets", widgets}};
}

QJsonObject QtWidgetProbe::DescribeWidget(QWidget* widget)
{
    const QString text = WidgetText(widget);
    QJsonObject entry{{"class", widget->metaObject()->className()},
                      {"geometry", RectJson(GlobalRect(widget))},
                      {"visible", RectJson(VisibleRect(widget))},
                      {"enabled", widget->isEnabled()},
                      {"text", text},
                      {"fits", TextFits(widget, text)}};
    const QVariant id = widget->property("controlId");
    if (id.isValid())
        entry["controlId"] = id.toInt();
    if (!widget->toolTip().isEmpty())
        entry["toolTip"] = widget->toolTip();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A field too narrow for its text shows the part about its cursor.
        if (const QLineEdit* edit = combo->lineEdit())
            entry["showsEnd"] = edit->cursorPosition() == edit->text().size();
        QJsonArray items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        entry["items"] = items;
        // Where a click opens the list also when the field is editable.
        const QRect arrow = ComboPart(combo, QStyle::SC_ComboBoxArrow);
        entry["arrow"] = RectJson(arrow.translated(combo->mapToGlobal(QPoint(0, 0))));
        if (combo->view()->isVisible())
            entry["popup"] = OpenList(combo);
    }
    QJsonObject properties;
    for (const QByteArray& name : widget->dynamicPropertyNames()) {
        if (name != "controlId" && !name.startsWith("_q_"))
            properties[QString::fromLatin1(name)] = VariantJson(widget->property(name.constData()));
    }
    if (!properties.isEmpty())
        entry["properties"] = properties;
    return entry;
}

void QtWidgetProbe::ServeShotRequest() const
{
    QFile request(m_file + ".shot-request");
    if (!request.exists() || !request.open(QIODevice::ReadOnly))
        return;
    const QString png = QString::fromLocal8Bit(request.readLine()).trimmed();
    request.close();
    // The whole area of the windows shown, taken from the screen itself:
    // what the operator sees, with open lists and message boxes on top.
    QRect area;
    QScreen* screen = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        area |= window->frameGeometry();
        if (!screen)
            screen = window->screen();
    }
    if (screen && !png.isEmpty())
        screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(png, "PNG");
    request.remove();
}

} // namespace vantrel
