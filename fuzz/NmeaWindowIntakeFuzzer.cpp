// The window's NMEA intake, log, raw pane and painting included, fed text
// in reads of arbitrary sizes, as the reading loop feeds it from the GPS
// port: no fault on any text. The window is made once (making and closing it costs dozens of file operations on
// Config.ini); each input starts from an empty intake, satellite display and
// raw pane, as a new run does. log.txt goes to /dev/null.
#include "framework/CHeadlessHost.h"
#include "mainwnd/CVantrelDlg.h"
#include "res/resource.h"
#include "settings/ModuleModel.h"
#include "settings/SET.h"

#include "FuzzWorkDir.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using vantrel::ModuleModel;
using vantrel::StationConfig;

namespace {

CVantrelDlg& Window()
{
    static CHeadlessHost host;
    static const std::unique_ptr<CVantrelDlg> dlg = [] {
        FuzzWorkDir();
        std::filesystem::create_symlink("/dev/null", "log.txt");
        auto window = std::make_unique<CVantrelDlg>(host);
        window->CreateControls();
        window->InitDialog();
        return window;
    }();
    return *dlg;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CVantrelDlg& dlg = Window();
    // The model and the read sizes come from the input's end, so that the
    // text at its front stays readable NMEA from the seed corpus.
    FuzzedDataProvider input(data, size);
    const auto models = ModuleModel::All();
    StationConfig settings = dlg.Station().Settings();
    settings.model = models[input.ConsumeIntegralInRange<std::size_t>(0, models.size() - 1)].index;
    dlg.Settings()->m_nModel = settings.model;
    dlg.Station().SetSettings(settings);
    dlg.Station().StartNmeaIntake();
    dlg.Station().ResetSatelliteDisplay();
    dlg.SetDlgItemText(IDC_RAW, "");
    while (input.remaining_bytes() > 0) {
        const std::size_t readSize = input.ConsumeIntegralInRange<std::size_t>(1, 300);
        dlg.Station().TakeNmeaRead(input.ConsumeBytesAsString(readSize));
    }
    return 0;
}
