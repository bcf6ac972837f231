#pragma once
// A desktop case: the station's real window under a virtual X server of its
// own, against the simulated RX10, driven only through X input. Every
// program it started is ended when the case ends, also after a failure.
//
// The simulator runs its clock 20 times faster and sends four epochs a
// second of real time; its cold starts (the bring-up's reset is one) take
// 30 module seconds, 1.5 s. Waits
// are bounded generously (a minute for a bring-up): the machine is shared,
// and a sanitizer build of the station is several times slower.
#include "DesktopStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::desktop {

inline constexpr auto kBringUpBound = std::chrono::seconds(60);
inline const std::string kNmeaPass = "[INFO:] GPS NMEA output pass!";

// Controls of `window` cut off by a sibling control or by the window's
// edge, and texts that do not fit their controls. Group boxes only frame
// the others.
std::vector<std::string> LayoutFaults(const UiSnapshot& ui, const std::string& window);

class DesktopTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Starts the session: Xvfb, the simulator of `model` and the station at
    // Qt scale `scale`; the simulator with `simArgs` added.
    void Start(double scale = 1.0, const std::vector<std::string>& simArgs = {}, const std::string& model = "RX10");
    DesktopStation& Station() { return *m_station; }
    UiSnapshot Now() { return m_station->Now(); }

    // Setup of the simulator's model with its ports, then Run, until the
    // bring-up passed (a model whose bring-up says so: Other's says
    // nothing). Failures are reported as they happen; false when the module
    // is not up.
    bool SetUpAndRun(const DesktopStation::ListWatcher& whileOpen = nullptr, bool allTalkers = false);

    std::vector<std::string> StatusLines() { return Now().Lines(kMainWindow, 1017); }

private:
    std::unique_ptr<DesktopStation> m_station;
    std::string m_model;
};

} // namespace vantrel::desktop
