#include "hosts/qt/QtArtwork.h"

#include "res/resource.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Every picture is drawn on a 64 x 64 grid and scaled to the size asked for.
constexpr double kGrid = 64.0;

using Drawing = std::function<void(QPainter&)>;

QPixmap Render(int size, const Drawing& draw)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kGrid, size / kGrid);
    draw(painter);
    return pixmap;
}

QIcon IconOf(const Drawing& draw, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(Render(size, draw));
    return icon;
}

void SolarPanel(QPainter& p, const QRectF& panel)
{
    p.setPen(QPen(QColor(20, 40, 90), 1.5));
    p.setBrush(QColor(40, 90, 190));
    p.drawRect(panel);
    p.setPen(QPen(QColor(150, 190, 255), 1.0));
    for (int i = 1; i < 3; ++i) {
        const double x = panel.left() + panel.width() * i / 3.0;
        p.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
    }
    const double y = panel.center().y();
    p.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
}

// A satellite with two solar wings above a receiver dish that picks up its
// signal: what the station listens to.
void DrawSatellite(QPainter& p)
{
    p.save();
    p.translate(34, 24);
    p.rotate(-30);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawLine(QPointF(-22, 0), QPointF(22, 0));
    SolarPanel(p, QRectF(-30, -7, 16, 14));
    SolarPanel(p, QRectF(14, -7, 16, 14));
    p.setPen(QPen(QColor(80, 60, 0), 1.5));
    p.setBrush(QColor(235, 190, 60));
    p.drawRoundedRect(QRectF(-8, -8, 16, 16), 2, 2);
    p.restore();

    // Signal waves from the satellite down to the dish.
    p.setPen(QPen(QColor(0, 170, 0), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
        const double r = 6 + 6 * i;
        p.drawArc(QRectF(22 - r, 44 - r, 2 * r, 2 * r), 60 * 16, 60 * 16);
    }

    // The receiver dish on its foot.
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(220, 220, 225));
    QPainterPath dish;
    dish.moveTo(2, 44);
    dish.quadTo(10, 62, 28, 58);
    dish.closeSubpath();
    p.drawPath(dish);
    p.drawLine(QPointF(16, 54), QPointF(14, 63));
    p.drawLine(QPointF(8, 63), QPointF(22, 63));
}

void DrawGear(QPainter& p)
{
    p.save();
    p.translate(32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 110, 120));
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.drawRect(QRectF(-5, -28, 10, 12));
        p.rotate(45);
    }
    p.setPen(QPen(QColor(60, 60, 70), 2));
    p.drawEllipse(QPointF(0, 0), 19, 19);
    p.setBrush(QColor(240, 240, 240));
    p.drawEllipse(QPointF(0, 0), 7, 7);
    p.restore();
}

void DrawPlay(QPainter& p)
{
    QPainterPath triangle;
    triangle.moveTo(16, 8);
    triangle.lineTo(56, 32);
    triangle.lineTo(16, 56);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0, 110, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(40, 180, 40));
    p.drawPath(triangle);
}

void DrawStop(QPainter& p)
{
    p.setPen(QPen(QColor(130, 0, 0), 2.5));
    p.setBrush(QColor(215, 40, 40));
    p.drawRoundedRect(QRectF(12, 12, 40, 40), 4, 4);
}

} // namespace

QIcon ProgramIcon()
{
    return IconOf(DrawSatellite, {16, 24, 32, 48, 64});
}

QPixmap ProgramIconPixmap(int size)
{
    return Render(size, DrawSatellite);
}

QIcon ToolBarIcon(int command)
{
    switch (command) {
    case ID_TOOLBAR_SETUP:
        return IconOf(DrawGear, {32});
    case ID_TOOLBAR_RUN:
        return IconOf(DrawPlay, {32});
    case ID_TOOLBAR_STOP:
        return IconOf(DrawStop, {32});
    default:
        return {};
    }
}
