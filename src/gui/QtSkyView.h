#pragma once
// The view of an owner-drawn control (the sky view): the dialog's painter
// for the control draws on an off-screen picture, which is then copied to
// the screen in one piece. Nothing is erased first, so a repaint does not
// flicker.
#include <QFrame>

class CDialog;

class QtSkyView : public QFrame {
public:
    QtSkyView(QWidget* parent, const CDialog& dlg, int id, bool border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CDialog& m_dlg;
    int m_id;
};
