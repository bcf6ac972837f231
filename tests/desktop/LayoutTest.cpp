// The running window as the operator sees it, at the normal size and at one
// and a half times it: judged by the geometry the window reports of itself
// (the sky marks on their disc, no control cut off, every text in its
// control, the port lists wide enough for their names), with a screenshot
// of each for review in the build folder's tests/desktop/screens/.
#include "DesktopTest.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

using namespace std::chrono_literals;

namespace vantrel::desktop {
namespace {

// Rows of an open list whose text is wider than the row.
std::vector<std::string> NarrowRows(const UiSnapshot& open, int id)
{
    std::vector<std::string> narrow;
    const nlohmann::json* combo = open.Control(kSettingsWindow, id);
    if (!combo || !combo->contains("popup"))
        return {"list " + std::to_string(id) + " is not open"};
    for (const auto& row : combo->at("popup").at("rows"))
        if (row.at("textWidth").get<int>() > ProbeRect(row.at("rect")).w)
            narrow.push_back(row.at("text").get<std::string>() + " is wider than list " + std::to_string(id));
    return narrow;
}

// Mark centres outside the sky disc, in the sky view's own pixels.
std::vector<std::string> MarksOffTheDisc(const nlohmann::json& properties)
{
    const ProbeRect disc(properties.at("skyDisc"));
    const double cx = disc.x + disc.w / 2.0;
    const double cy = disc.y + disc.h / 2.0;
    std::vector<std::string> off;
    for (const auto& mark : properties.at("skyMarks")) {
        const double dx = (mark.at(0).get<double>() - cx) / (disc.w / 2.0);
        const double dy = (mark.at(1).get<double>() - cy) / (disc.h / 2.0);
        // A pixel of rounding at the rim.
        if (std::hypot(dx, dy) > 1.0 + 1.0 / std::min(disc.w, disc.h))
            off.push_back(mark.dump());
    }
    return off;
}

// A fix, and the satellites' marks in the sky view.
bool ShowsSatellites(const UiSnapshot& ui)
{
    const nlohmann::json* sky = ui.Control(kMainWindow, 1116);
    return ui.Text(kMainWindow, 1035) == "FIXED" && sky && sky->contains("properties") &&
           !sky->at("properties").value("skyMarks", nlohmann::json()).empty();
}

std::filesystem::path ScreenFile(const std::string& name, double scale)
{
    char file[64];
    std::snprintf(file, sizeof file, "%s-x%g.png", name.c_str(), scale);
    std::filesystem::create_directories(VANTREL_SCREENS_DIR);
    return std::filesystem::path(VANTREL_SCREENS_DIR) / file;
}

class DesktopLayoutTest : public DesktopTest, public ::testing::WithParamInterface<double> {};

TEST_P(DesktopLayoutTest, RunningWindowAndSettingsDialogShowEverythingWhole)
{
    const double scale = GetParam();
    Start(scale);
    std::vector<std::string> settingsFaults;
    const auto watchList = [&](int id, const UiSnapshot& open) {
        if (id == 1010)
            settingsFaults = LayoutFaults(open, kSettingsWindow);
        if (id == 1003) {
            EXPECT_TRUE(Station().Screenshot(ScreenFile("settings-gps-list", scale)));
        }
        for (const auto& row : NarrowRows(open, id))
            settingsFaults.push_back(row);
    };
    ASSERT_TRUE(SetUpAndRun(watchList));
    EXPECT_EQ(settingsFaults, std::vector<std::string>{});

    // Satellites come with the first epochs after the bring-up, the fix
    // 1.5 s after its reset.
    const auto shown = Station().WaitFor(ShowsSatellites, 30s);
    const UiSnapshot ui = shown ? *shown : Now();
    EXPECT_TRUE(Station().Screenshot(ScreenFile("main", scale)));
    EXPECT_TRUE(shown) << "no fix, or the sky view reports no satellite marks (properties skyDisc, skyMarks)";
    if (shown) {
        EXPECT_EQ(MarksOffTheDisc(ui.Control(kMainWindow, 1116)->at("properties")), std::vector<std::string>{});
    }
    EXPECT_EQ(LayoutFaults(ui, kMainWindow), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(AtScale, DesktopLayoutTest, ::testing::Values(1.0, 1.5),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? std::string("Normal") : std::string("OneAndAHalf");
                         });

} // namespace
} // namespace vantrel::desktop
