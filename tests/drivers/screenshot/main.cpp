// Takes a screenshot of the station's real window on a virtual X server,
// against the simulated module: set up for an RX10 through the settings
// dialog, running, with a fix and satellites shown. With --talkers all, the
// module speaks every system's talkers and the station reads them all. With
// --settings MODEL, the settings dialog instead, with MODEL chosen in it.
#include "DesktopStation.h"
#include "settings/ModuleModel.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

using vantrel::DesktopStation;
using vantrel::kMainWindow;
using vantrel::kSettingsWindow;
using vantrel::ModuleModel;
using vantrel::UiSnapshot;

using namespace std::chrono_literals;

namespace {

DesktopStation::Options StationOptions(bool allTalkers)
{
    DesktopStation::Options options;
    options.stationExe = VANTREL_STATION_EXE;
    options.simExe = VANTREL_SIM_EXE;
    // Twenty times faster than life, four epochs a second of real time; the
    // cold start of the bring-up's reset takes 1.5 s.
    options.simArgs = {"--model", "RX10", "--time-scale", "20", "--rate", "0.2", "--seed", "1", "--ttff-cold", "30"};
    if (allTalkers)
        options.simArgs.insert(options.simArgs.end(), {"--talkers", "gn"});
    // The screen scale asked for, as Qt itself would take it.
    if (const char* scale = std::getenv("QT_SCALE_FACTOR"); scale && std::atof(scale) > 0)
        options.scale = std::atof(scale);
    return options;
}

// Whether the window shows a fix and a first satellite.
bool ShowsAFix(const UiSnapshot& ui)
{
    return ui.Text(kMainWindow, 1035) == "FIXED" && !ui.Text(kMainWindow, 2052).empty();
}

std::string ShootMainWindow(DesktopStation& station, bool allTalkers, const std::filesystem::path& out)
{
    if (std::string problem = station.SetUpModule("RX10", nullptr, allTalkers); !problem.empty())
        return problem;
    if (!station.ClickToolButton("Run"))
        return "no Run button";
    if (!station.WaitForStatus("[INFO:] GPS NMEA output pass!", 60s))
        return "the module did not come up";
    if (!station.WaitFor(ShowsAFix, 60s))
        return "no fix shown";
    return station.Screenshot(out) ? "" : "the screen could not be grabbed";
}

std::string ShootSettings(DesktopStation& station, const std::string& model, const std::filesystem::path& out)
{
    if (!station.ClickToolButton("Setup"))
        return "no Setup button";
    if (!station.WaitFor([](const UiSnapshot& ui) { return ui.Active(kSettingsWindow); }, 30s))
        return "the settings dialog did not open";
    if (!station.ChooseFromList(kSettingsWindow, 1010, model))
        return "could not choose " + model;
    return station.Screenshot(out) ? "" : "the screen could not be grabbed";
}

} // namespace

int main(int argc, char** argv)
{
    const std::string option = argc == 4 ? argv[2] : "";
    const std::string value = argc == 4 ? argv[3] : "";
    const bool settings = option == "--settings" && ModuleModel::Named(value);
    const bool allTalkers = option == "--talkers" && value == "all";
    if (argc != 2 && !settings && !allTalkers) {
        std::fprintf(stderr, "usage: vantrel-screenshot OUT.png [--settings %s | --talkers all]\n",
                     ModuleModel::NameList().c_str());
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    try {
        DesktopStation station(StationOptions(allTalkers));
        const std::string problem =
            settings ? ShootSettings(station, value, out) : ShootMainWindow(station, allTalkers, out);
        if (!problem.empty()) {
            std::fprintf(stderr, "vantrel-screenshot: %s\n%s", problem.c_str(), station.StationMessages().c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-screenshot: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
