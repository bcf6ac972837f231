// The station with its window.
#include "app/CVantrelApp.h"
#include "framework/IHost.h"
#include "hosts/qt/QtHostFactory.h"
#ifdef VANTREL_WITH_UI_PROBE
#include "hosts/qt/QtWidgetProbe.h"
#endif

#include <clocale>
#include <iostream>

using vantrel::CreateQtHost;

int main(int argc, char** argv)
{
    CVantrelApp app(argc, argv);
    if (const auto status = app.StartUp(std::cout, std::cerr))
        return *status;
    return app.Run([&argc, argv] {
        auto host = CreateQtHost(argc, argv);
#ifdef VANTREL_WITH_UI_PROBE
        vantrel::QtWidgetProbe::StartIfAsked();
#endif
        // Qt takes the locale from the environment; the station's texts and
        // files always write numbers with a decimal point.
        std::setlocale(LC_NUMERIC, "C");
        return host;
    });
}
