#include "hosts/qt/QtHostFactory.h"

#include "hosts/qt/QtArtwork.h"
#include "hosts/qt/QtDialogView.h"
#include "hosts/qt/QtHost.h"

#include <QApplication>
#include <QPixmap>

#include <cstdlib>

namespace vantrel {

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

std::unique_ptr<IHost> CreateQtHost(int& argc, char** argv)
{
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance()) {
        if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
    }
    return std::make_unique<QtHost>(std::move(app));
}

bool SaveProgramIcon(int size, const std::string& pngPath)
{
    return ProgramIconPixmap(size).save(QString::fromStdString(pngPath), "PNG");
}

bool SaveWindowScreenshot(IHost& host, CDialog& dlg, const std::string& pngPath)
{
    auto* qtHost = dynamic_cast<QtHost*>(&host);
    if (!qtHost)
        return false;
    QtDialogView* view = qtHost->ViewOf(dlg);
    if (!view)
        return false;
    qtHost->FlushNow();
    return view->grab().save(QString::fromStdString(pngPath), "PNG");
}

} // namespace vantrel
