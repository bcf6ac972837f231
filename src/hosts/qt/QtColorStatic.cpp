#include "hosts/qt/QtColorStatic.h"

#include <QPainter>

namespace vantrel {

QtColorStatic::QtColorStatic(QWidget* parent, Qt::Alignment alignment)
    : QWidget(parent), m_alignment(alignment), m_backColour(palette().color(QPalette::Window))
{
    // The paint covers every pixel; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QtColorStatic::SetText(const QString& text)
{
    m_text = text;
    update();
}

void QtColorStatic::SetColours(const QColor& text, const QColor& back)
{
    m_textColour = text;
    m_backColour = back;
    update();
}

void QtColorStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backColour);
    painter.setPen(m_textColour);
    painter.drawText(rect(), static_cast<int>(m_alignment | Qt::AlignTop | Qt::TextSingleLine), m_text);
}

} // namespace vantrel
