#include "DesktopTest.h"

#include <filesystem>
#include <iostream>
#include <fstream>
#include <string>

namespace vantrel::desktop {
namespace {

// The processes this test program has started and not yet reaped.
std::vector<std::string> Children()
{
    std::vector<std::string> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "children");
        for (std::string pid; in >> pid;) {
            std::ifstream comm("/proc/" + pid + "/comm");
            std::string name;
            std::getline(comm, name);
            children.push_back(pid + " " + name);
        }
    }
    return children;
}

std::string Describe(const nlohmann::json& widget)
{
    return std::string(widget.value("class", "")) + " " + std::to_string(widget.value("controlId", -1)) + " \"" +
           widget.value("text", "").substr(0, 40) + "\"";
}

// A closed editable list too narrow for its text (a port's path) shows the
// text's end, where a port name tells ports apart, and the whole as a tip.
bool ShowsEndAndTip(const nlohmann::json& control)
{
    return control.value("showsEnd", false) && control.value("toolTip", "") == control.value("text", "");
}

} // namespace

std::vector<std::string> LayoutFaults(const UiSnapshot& ui, const std::string& window)
{
    std::vector<std::string> faults;
    const auto controls = ui.Controls(window);
    for (const nlohmann::json* control : controls) {
        const ProbeRect place(control->at("geometry"));
        if (ProbeRect(control->at("visible")) != place)
            faults.push_back(Describe(*control) + " is cut off by the window's edge");
        if (control->value("fits", nlohmann::json()) == false && !ShowsEndAndTip(*control))
            faults.push_back(Describe(*control) + ": its text does not fit");
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const nlohmann::json& a = *controls[i];
            const nlohmann::json& b = *controls[j];
            if (a.value("class", "") == "QGroupBox" || b.value("class", "") == "QGroupBox")
                continue;
            const ProbeRect ra(a.at("geometry"));
            const ProbeRect rb(b.at("geometry"));
            const bool overlap = ra.x < rb.Right() && rb.x < ra.Right() && ra.y < rb.Bottom() && rb.y < ra.Bottom();
            if (overlap)
                faults.push_back(Describe(a) + " and " + Describe(b) + " overlap");
        }
    }
    return faults;
}

void DesktopTest::Start(double scale, const std::vector<std::string>& simArgs, const std::string& model)
{
    m_model = model;
    DesktopStation::Options options;
    options.stationExe = VANTREL_STATION_EXE;
    options.simExe = VANTREL_SIM_EXE;
    options.scale = scale;
    options.simArgs = {"--model", model, "--time-scale", "20", "--rate", "0.2", "--seed", "1", "--ttff-cold", "30"};
    options.simArgs.insert(options.simArgs.end(), simArgs.begin(), simArgs.end());
    m_station = std::make_unique<DesktopStation>(options);
}

void DesktopTest::TearDown()
{
    if (m_station && HasFailure()) {
        std::cout << "status pane:\n";
        for (const auto& line : StatusLines())
            std::cout << "  " << line << "\n";
        std::cout << "station's messages:\n" << m_station->StationMessages() << "\n";
    }
    m_station.reset();
    EXPECT_EQ(Children(), std::vector<std::string>{}) << "every program of the session has ended";
}

bool DesktopTest::SetUpAndRun(const DesktopStation::ListWatcher& whileOpen, bool allTalkers)
{
    const std::string problem = m_station->SetUpModule(m_model, whileOpen, allTalkers);
    EXPECT_EQ(problem, "");
    if (!problem.empty())
        return false;
    EXPECT_TRUE(m_station->ClickToolButton("Run"));
    const bool up = m_station->WaitForStatus(kNmeaPass, kBringUpBound);
    EXPECT_TRUE(up) << "the bring-up did not pass";
    return up;
}

} // namespace vantrel::desktop
