#pragma once
// One end-to-end case: a fresh working directory with its own device map and
// runner links, simulators started as child processes, and the station's
// window on the headless host, driven as an operator drives it.
//
// The simulators run their module clock 20 times faster, so a cold start of
// 30 module seconds takes 1.5 s; every wait below is bounded generously
// because two loaded cores may stall any process for a second or more.
#include "HeadlessStation.h"
#include "sim/SimProcess.h"
#include "tests/support/ModelIndex.h"
#include "tests/support/FileContents.h"
#include "tests/support/ScopedWorkDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vantrel::e2e {

using Ports = std::map<std::string, std::string>;

// The models that the simulator plays itself, by their index in the
// settings record.
inline const int kRx10 = ModelIndex("RX10");
inline const int kRx20 = ModelIndex("RX20");
inline const int kRx20Mcu = ModelIndex("RX20MCU");
inline const int kRx30 = ModelIndex("RX30");
inline const int kOther = ModelIndex("Other");

class StationFixture : public ::testing::Test {
public:
    StationFixture();
    ~StationFixture() override;

    // Starts vantrel-sim with the arguments (time scale and seed are the
    // caller's) and returns the ports it announces.
    Ports StartSim(std::vector<std::string> args);
    // Starts `vantrel-sim pair --count N`: ends pairK.a and pairK.b.
    Ports StartPairs(int count);
    // The RX30's runner configuration before the station adds its four
    // keys: the stand-in's own clock and truth log.
    void WriteRunnerConfig(const std::string& file, double timeScale) const;

    // Ends the station and the simulators, for the next row of a table.
    void EndCase();
    // Ends the simulators alone: their ports hang up under the station.
    void EndSimulators() { m_sims.clear(); }

    // The station, made on first use in the working directory.
    HeadlessStation& Station();
    CVantrelDlg& Window() { return Station().Window(); }
    CHeadlessHost& Host() { return Station().Host(); }

    // The settings of a model on simulated ports, as an OK of the settings
    // dialog leaves them.
    void Apply(int model, const Ports& ports);
    // Presses Run and serves the window until the reading loop runs or the
    // run has ended; true when it reads.
    bool RunUntilReading(std::chrono::seconds bound = std::chrono::seconds(40));
    // Serves the window until `done` holds; false after `bound`.
    bool ServeUntil(const std::function<bool()>& done, std::chrono::seconds bound);

    std::vector<std::string> StatusLines();
    bool StatusHas(const std::string& line);
    // The last status line; empty when there is none.
    std::string LastStatusLine();
    std::vector<std::string> MessageBoxTexts();

    // Child processes of this test program, with their command lines
    // (the runners that the station has started).
    static std::vector<std::vector<std::string>> ChildCommandLines();
    // Those of them that are runners (Bat/gps50, Bat/gps51).
    static std::vector<std::vector<std::string>> Runners();
    // The truth log's events of one kind, in order.
    static std::vector<nlohmann::json> TruthEvents(const std::string& file, const std::string& event);

    std::string DeviceMap() const { return (m_workDir.Path() / "devicemap").string(); }
    const ScopedWorkDir& WorkDir() const { return m_workDir; }

private:
    ScopedWorkDir m_workDir;
    std::vector<std::unique_ptr<simtest::SimProcess>> m_sims;
    std::ostringstream m_printed;
    std::unique_ptr<HeadlessStation> m_station;
};

} // namespace vantrel::e2e
