// Renders the station's main window on Qt's offscreen platform, showing a
// receiver with a fix and a few satellites, to a PNG file for review; with
// --settings MODEL, the settings dialog as it opens for that model index.
#include "framework/IHost.h"
#include "gui/QtHostFactory.h"
#include "mainwnd/CVantrelDlg.h"
#include "res/resource.h"
#include "settings/SET.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

// One epoch of a receiver with a 3-D fix, framed as it arrives.
const char* const kEpoch =
    "$GPGGA,062512.00,3150.7192,N,11711.9278,E,1,07,1.0,54.1,M,0.0,M,,*61\r\n"
    "$GPGSA,A,3,05,12,17,20,23,29,31,,,,,,1.8,1.0,1.5*34\r\n"
    "$GPGSV,3,1,10,05,62,311,44,12,45,071,41,17,08,201,29,20,33,142,38*71\r\n"
    "$GPGSV,3,2,10,23,77,028,46,25,12,256,,29,21,301,35,31,54,183,43*77\r\n"
    "$GPGSV,3,3,10,02,05,120,,14,18,342,22*75\r\n"
    "$GPRMC,062512.00,A,3150.7192,N,11711.9278,E,0.52,84.3,150311,,,A*5A\r\n";

std::filesystem::path MakeScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-screenshot-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

void WriteModel(int model)
{
    if (std::FILE* f = std::fopen("Config.ini", "wb")) {
        std::fprintf(f, "[Setting]\r\nModel=%d\r\n", model);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool settings = argc == 4 && std::string(argv[2]) == "--settings";
    if (argc != 2 && !settings) {
        std::fprintf(stderr, "usage: vantrel-screenshot OUT.png [--settings MODEL]\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    // The window writes log.txt and Config.ini where it runs: not here.
    const std::filesystem::path scratch = MakeScratchDir();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    if (settings)
        WriteModel(std::atoi(argv[3]));

    bool saved = false;
    {
        auto host = CreateQtHost(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        CVantrelDlg dlg(*host);
        host->Post([&] {
            if (settings) {
                // Served inside the settings dialog's own loop, once it is up.
                host->Post([&] {
                    saved = SaveWindowScreenshot(*host, *dlg.Settings(), out.string());
                    dlg.Settings()->EndDialog(IDCANCEL);
                });
                dlg.UserCommand(ID_TOOLBAR_SETUP);
                dlg.EndDialog(IDCANCEL);
                return;
            }
            dlg.AppendStatus("[INFO:] Please Open module power,connecting...");
            dlg.AppendStatus("[INFO:] GPS NMEA output pass!");
            // Two epochs: the second GSA colours the channels the first GSV filled.
            dlg.TakeNmeaRead(kEpoch);
            dlg.TakeNmeaRead(kEpoch);
            saved = SaveWindowScreenshot(*host, dlg, out.string());
            dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
    }

    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    if (!saved) {
        std::fprintf(stderr, "vantrel-screenshot: could not write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
