#pragma once
// The headless station in a fresh working directory, with the simulated
// module and pseudo-terminals at hand, for faults injected end to end. Waits
// serve the window (its message boxes and timers) and give up after a
// generous deadline, so that a hang fails the test instead of stalling it.
#include "HeadlessStation.h"
#include "res/resource.h"
#include "settings/SET.h"
#include "sim/SimProcess.h"
#include "support/ModelIndex.h"
#include "support/FileContents.h"
#include "support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace std::chrono_literals;

class StationFaultFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        station.reset();
        sim.reset();
    }

    void MakeStation() { station = std::make_unique<vantrel::HeadlessStation>(out); }
    CVantrelDlg& Dlg() { return station->Window(); }

    // Starts vantrel-sim with the arguments; its ports by role ("gps", "main").
    std::map<std::string, std::string> StartSim(std::vector<std::string> args)
    {
        args.push_back("--json");
        sim = std::make_unique<vantrel::simtest::SimProcess>(vantrel::simtest::SimProcess::Executable(), args,
                                                             (workDir.Path() / "devicemap").string(),
                                                             workDir.Path().string());
        return sim->ReadPorts();
    }

    // Settings of a module with only a GPS port (RX20), and a short limit for
    // the wait for NMEA, so that a silent module fails the run quickly.
    void UseGpsOnly(const std::string& gps)
    {
        vantrel::SettingsOverlay settings;
        settings.model = vantrel::ModelIndex("RX20");
        settings.gps = gps;
        settings.gpsBaud = 115200;
        station->ApplySettings(settings);
        Dlg().SetDlgItemText(IDC_TIMELIMIT, "3");
    }

    // Settings of an RX30 whose runner writes NMEA through the null-modem
    // pair of `pair` (a started "vantrel-sim pair"): the station hands the
    // runner one end and reads the other as its GPS port.
    void UseRx30(const std::map<std::string, std::string>& pair, const std::string& mainPort)
    {
        vantrel::SettingsOverlay settings;
        settings.model = vantrel::ModelIndex("RX30");
        settings.gps = pair.at("pair0.b");
        settings.main = mainPort;
        settings.pair = pair.at("pair0.a");
        settings.gpsBaud = 115200;
        settings.rfType = 0;
        station->ApplySettings(settings);
    }

    // Serves the window until the condition holds or the deadline passes;
    // whether it holds.
    bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = 30s)
    {
        const auto until = std::chrono::steady_clock::now() + deadline;
        station->Host().WaitPumping([&] { return done() || std::chrono::steady_clock::now() >= until; });
        return done();
    }

    // Run, served until the reading loop runs or the run has failed; the
    // deadline covers the bring-up's one-second pause and its waits.
    bool Run()
    {
        Dlg().UserCommand(ID_TOOLBAR_RUN);
        ServeUntil([this] { return Dlg().Station().Reading() || Dlg().Station().WorkerEnded(); });
        return Dlg().Station().Reading();
    }

    // The tool-bar Stop; true when the worker of the run has ended after it.
    bool Stop()
    {
        Dlg().UserCommand(ID_TOOLBAR_STOP);
        return ServeUntil([this] { return Dlg().Station().WorkerEnded(); });
    }

    std::string Status() { return Dlg().GetDlgItemText(IDC_STATUS); }

    // Processor time this process used (all threads) while it waited; a
    // reading loop on a dead port must sleep in its reads, not spin.
    static double CpuSecondsWhileWaiting(std::chrono::milliseconds wait)
    {
        const double before = CpuSeconds();
        std::this_thread::sleep_for(wait);
        return CpuSeconds() - before;
    }

    vantrel::ScopedWorkDir workDir;
    std::ostringstream out;
    std::unique_ptr<vantrel::simtest::SimProcess> sim;
    std::unique_ptr<vantrel::HeadlessStation> station;

private:
    static double CpuSeconds()
    {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
};
