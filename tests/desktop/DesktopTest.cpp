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

} // namespace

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
