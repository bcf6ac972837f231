#include "hosts/qt/QtCanvas.h"

#include "res/SkyPicture.h"
#include "res/resource.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

namespace vantrel {

namespace {

QColor ToQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The sky picture, decoded once; a null image while the resource is empty.
const QImage& SkyPicture()
{
    static const QImage picture = [] {
        const auto bytes = SkyPictureBmp();
        if (bytes.empty())
            return QImage();
        return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    }();
    return picture;
}

} // namespace

QtCanvas::QtCanvas(QPainter& painter) : m_painter(painter)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

void QtCanvas::DrawBitmap(int resourceId, int x, int y)
{
    if (resourceId != IDB_SKY)
        return;
    const QImage& picture = SkyPicture();
    if (!picture.isNull())
        m_painter.drawImage(x, y, picture);
}

void QtCanvas::Ellipse(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline)
{
    // The bounding box excludes its right and bottom edges, and a one-pixel
    // pen on a rectangle of width w covers w + 1 pixels: hence the - 1.
    m_painter.setPen(QPen(ToQColor(outline), 0));
    m_painter.setBrush(ToQColor(fill));
    m_painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    m_centres << m_painter.transform().map(QPointF((left + right) / 2.0, (top + bottom) / 2.0));
}

void QtCanvas::TextOut(int x, int y, const std::string& text, COLORREF colour)
{
    m_painter.setPen(ToQColor(colour));
    const QFontMetrics metrics(m_painter.font());
    m_painter.drawText(x, y + metrics.ascent(), QString::fromStdString(text));
}

} // namespace vantrel
