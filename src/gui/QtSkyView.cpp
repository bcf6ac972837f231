#include "gui/QtSkyView.h"

#include "framework/CDialog.h"
#include "gui/QtCanvas.h"

#include <QPainter>
#include <QPixmap>

QtSkyView::QtSkyView(QWidget* parent, const CDialog& dlg, int id, bool border)
    : QFrame(parent), m_dlg(dlg), m_id(id)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (border) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
}

void QtSkyView::paintEvent(QPaintEvent*)
{
    const QRect client = contentsRect();
    QPixmap picture(client.size());
    picture.fill(palette().color(QPalette::Window));
    {
        QPainter offScreen(&picture);
        offScreen.setFont(font());
        QtCanvas canvas(offScreen);
        m_dlg.PaintItem(m_id, canvas, client.width(), client.height());
    }
    QPainter screen(this);
    screen.drawPixmap(client.topLeft(), picture);
    drawFrame(&screen);
}
