#pragma once
// A diagnostic seam for tests that drive the real window from outside, with
// real input: it tells them where every control is and what it shows.
//
// Started only when VANTREL_UI_PROBE=FILE is set. About five times a second
// it writes FILE anew (through FILE.tmp and a rename, so a reader never sees
// half of it) as JSON: each visible top-level window with its title, global
// geometry and device pixel ratio, and each visible widget of it with class,
// control id, global geometry, the part of it that its parents leave
// visible, enabled state, text, whether that text fits, combo items, the
// rows of an open combo list, and the widget's other dynamic properties.
// Geometry is in Qt's device-independent pixels: multiply by the window's
// devicePixelRatio for screen pixels.
//
// When FILE.shot-request appears, the probe grabs the screen area of the
// windows shown (a real grab from the window system, with any open list or
// message box on top) into the PNG file named in the request's first line,
// then deletes the request.
#include <QObject>
#include <QString>

class QJsonObject;
class QTimer;
class QWidget;

namespace vantrel {

class QtWidgetProbe : public QObject {
public:
    // Starts the probe on the UI thread when VANTREL_UI_PROBE is set; the
    // probe then lives as long as the Qt application. Does nothing otherwise.
    static void StartIfAsked();

private:
    explicit QtWidgetProbe(const QString& file);

    void Tick();
    void WriteReport() const;
    void ServeShotRequest() const;
    static QJsonObject DescribeWindow(QWidget* window);
    static QJsonObject DescribeWidget(QWidget* widget);

    QString m_file;
    QTimer* m_timer;
};

} // namespace vantrel
