#pragma once
// The view of an owner-drawn control (the sky view): the dialog's painter
// for the control draws on an off-screen picture, which is then copied to
// the screen in one piece. Nothing is erased first, so a repaint does not
// flicker.
//
// The painter draws on a logical client area, 290 pixels across its
// shorter side: the sky picture (280 x 280) with its margin, the size the
// marks' geometry is laid out for. The view magnifies that area to the
// client it has at the window's font and screen scale, so the marks keep
// their place on the disc whatever the scale.
//
// For the window's diagnostics the widget carries what its last paint
// drew, in widget pixels: "skyDisc" (QRect, the picture's black disc) and
// "skyMarks" (a list of QPoint, the centres of the discs drawn on it).
#include <QFrame>

class CDialog;

namespace vantrel {

class QtSkyView : public QFrame {
public:
    // The shorter side of the logical client area.
    static constexpr int kLogicalSide = 290;

    QtSkyView(QWidget* parent, const CDialog& dlg, int id, bool border);

    // How many widget pixels one logical pixel takes in a client area of
    // `size` widget pixels.
    static double ScaleFor(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void RecordDrawn(const QRect& client, double scale, const QList<QPointF>& centres);

    const CDialog& m_dlg;
    int m_id;
};

} // namespace vantrel
