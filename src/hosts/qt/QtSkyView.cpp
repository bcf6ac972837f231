#include "hosts/qt/QtSkyView.h"

#include "framework/CDialog.h"
#include "hosts/qt/QtCanvas.h"
#include "res/SkyPictureRenderer.h"

#include <QPainter>
#include <QPixmap>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace vantrel {

QtSkyView::QtSkyView(QWidget* parent, const CDialog& dlg, int id, bool border)
    : QFrame(parent), m_dlg(dlg), m_id(id)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (border) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
}

double QtSkyView::ScaleFor(const QSize& size)
{
    const int side = std::min(size.width(), size.height());
    return side > 0 ? static_cast<double>(side) / kLogicalSide : 1.0;
}

void QtSkyView::paintEvent(QPaintEvent*)
{
    const QRect client = contentsRect();
    const double scale = ScaleFor(client.size());
    const double ratio = devicePixelRatioF();
    // Drawn at the screen's own resolution, so a scaled screen stays sharp.
    QPixmap picture(client.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(palette().color(QPalette::Window));
    QList<QPointF> centres;
    {
        QPainter offScreen(&picture);
        offScreen.setRenderHint(QPainter::SmoothPixmapTransform);
        offScreen.setFont(font());
        offScreen.scale(scale, scale);
        QtCanvas canvas(offScreen);
        m_dlg.PaintItem(m_id, canvas, static_cast<int>(std::lround(client.width() / scale)),
                        static_cast<int>(std::lround(client.height() / scale)));
        centres = canvas.EllipseCentres();
    }
    QPainter screen(this);
    screen.drawPixmap(client.topLeft(), picture);
    drawFrame(&screen);
    RecordDrawn(client, scale, centres);
}

void QtSkyView::RecordDrawn(const QRect& client, double scale, const QList<QPointF>& centres)
{
    constexpr int r = SkyPictureRenderer::kDiscRadius;
    const QRectF disc(SkyPictureRenderer::kCentreX - r, SkyPictureRenderer::kCentreY - r, 2 * r, 2 * r);
    const QRectF shown(disc.topLeft() * scale, disc.size() * scale);
    setProperty("skyDisc", shown.translated(client.topLeft()).toRect());
    QVariantList marks;
    for (const QPointF& centre : centres)
        marks << (centre + client.topLeft()).toPoint();
    setProperty("skyMarks", marks);
}

} // namespace vantrel
