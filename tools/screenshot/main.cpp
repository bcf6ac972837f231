// Takes a screenshot of the station's real window on a virtual X server,
// against the simulated module: set up for an RX10 through the settings
// dialog, running, with a fix and satellites shown. With --settings MODEL,
// the settings dialog instead, with model index MODEL chosen in it.
#include "DesktopStation.h"
#include "settings/ModuleModel.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

using namespace std::chrono_literals;

namespace {

DesktopStation::Options StationOptions()
{
    DesktopStation::Options options;
    options.stationExe = VANTREL_STATION_EXE;
    options.simExe = VANTREL_SIM_EXE;
    // Twenty times faster than life, four epochs a second of real time; the
    // cold start of the bring-up's reset takes 1.5 s.
    options.simArgs = {"--model", "RX10", "--time-scale", "20", "--rate", "0.2", "--seed", "1", "--ttff-cold", "30"};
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

std::string ShootMainWindow(DesktopStation& station, const std::filesystem::path& out)
{
    if (std::string problem = station.SetUpModule("RX10"); !problem.empty())
        return problem;
    if (!station.ClickToolButton("Run"))
        return "no Run button";
    if (!station.WaitForStatus("[INFO:] GPS NMEA output pass!", 60s))
        return "the module did not come up";
    if (!station.WaitFor(ShowsAFix, 60s))
        return "no fix shown";
    return station.Screenshot(out) ? "" : "the screen could not be grabbed";
}

std::string ShootSettings(DesktopStation& station, int model, const std::filesystem::path& out)
{
    if (!station.ClickToolButton("Setup"))
        return "no Setup button";
    if (!station.WaitFor([](const UiSnapshot& ui) { return ui.Active(kSettingsWindow); }, 30s))
        return "the settings dialog did not open";
    const std::string name = ModuleModel::NameOf(model);
    if (!station.ChooseFromList(kSettingsWindow, 1010, name))
        return "could not choose " + name;
    return station.Screenshot(out) ? "" : "the screen could not be grabbed";
}

} // namespace

int main(int argc, char** argv)
{
    const bool settings = argc == 4 && std::string(argv[2]) == "--settings";
    const int model = settings ? std::atoi(argv[3]) : 0;
    if ((argc != 2 && !settings) || !ModuleModel::OfIndex(model)) {
        std::fprintf(stderr, "usage: vantrel-screenshot OUT.png [--settings MODEL]\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    try {
        DesktopStation station(StationOptions());
        const std::string problem = settings ? ShootSettings(station, model, out) : ShootMainWindow(station, out);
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
