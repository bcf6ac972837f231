// What the station's real window costs while a module streams at full rate:
// processor time and resident memory of the window's process.
//
// The desktop harness starts Xvfb, the simulated module on pseudo-terminals
// and the real window; the settings dialog gets the model and the ports with
// X input, Run brings the module up, and once "GPS NMEA output pass!" is in
// the status pane and a settling time has passed, the window's process is
// measured from /proc over the measuring interval.
//
//   vantrel_window_load [--station PATH] [--sim PATH] [--model RX20] [--rate 10]
//                       [--time-scale K] [--settle 10] [--seconds 60]
//
// Prints the share of one core (utime + stime over wall time), VmRSS at the
// start and end of the interval, the highest VmRSS seen in it (sampled each
// second) and VmHWM, the process's peak since it started. The widget probe
// that the harness reads runs in the window five times a second, so its
// share is part of the figure, the same for any build of the window.
#include "DesktopStation.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using vantrel::DesktopStation;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kNmeaPass = "[INFO:] GPS NMEA output pass!";
// A bring-up at one module second per second, with the reset's cold start,
// on a shared and loaded machine.
constexpr auto kBringUpBound = 120s;
constexpr auto kSamplePeriod = 1s;

struct Options {
    std::string station = VANTREL_STATION_EXE;
    std::string sim = VANTREL_SIM_EXE;
    std::string model = "RX20";
    double rate = 10;
    double timeScale = 0; // none given: the simulator's own
    double settle = 10;
    double seconds = 60;
};

// Set by SIGINT and SIGTERM: the waits end early and the session is ended
// in order, every program with it.
std::atomic<bool> g_stop{false};

void OnStopSignal(int)
{
    g_stop = true;
}

// Sleeps `span` in short steps; false when a stop signal came.
bool SleepUnlessStopped(std::chrono::duration<double> span)
{
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(span);
    while (Clock::now() < end) {
        if (g_stop)
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(100ms, end - Clock::now()));
    }
    return !g_stop;
}

// utime + stime of a process, in seconds.
double ProcessorSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        throw std::runtime_error("the window's process is gone");
    // The command name may hold spaces and parentheses: fields are counted
    // from the last ')', after which field 3 (state) comes.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i)
        fields >> field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A "Vm...:" line of /proc/PID/status, in kilobytes.
long StatusKb(pid_t pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    }
    throw std::runtime_error("the window's process is gone");
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double Mb(long kb)
{
    return static_cast<double>(kb) / 1024.0;
}

std::vector<std::string> SimArgs(const Options& options)
{
    std::vector<std::string> args{"--model", options.model, "--rate", std::to_string(options.rate), "--seed", "1"};
    if (options.timeScale > 0)
        args.insert(args.end(), {"--time-scale", std::to_string(options.timeScale)});
    return args;
}

void BringUp(DesktopStation& station, const Options& options)
{
    const std::string problem = station.SetUpModule(options.model);
    if (!problem.empty())
        throw std::runtime_error("settings: " + problem);
    if (!station.ClickToolButton("Run"))
        throw std::runtime_error("no Run button");
    if (!station.WaitForStatus(kNmeaPass, kBringUpBound))
        throw std::runtime_error("the bring-up did not pass: " + station.StationMessages());
}

struct Measure {
    double seconds = 0;
    double processor = 0;
    long rssStart = 0;
    long rssEnd = 0;
    long rssHighest = 0;
    long hwm = 0;
};

Measure MeasureWindow(DesktopStation& station, double seconds)
{
    const pid_t pid = station.StationPid();
    Measure m;
    m.rssStart = m.rssHighest = StatusKb(pid, "VmRSS");
    const double processorStart = ProcessorSeconds(pid);
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        if (!SleepUnlessStopped(std::min<Clock::duration>(kSamplePeriod, end - Clock::now())))
            throw std::runtime_error("stopped by a signal");
        if (!station.StationRunning())
            throw std::runtime_error("the window ended: " + station.StationMessages());
        m.rssHighest = std::max(m.rssHighest, StatusKb(pid, "VmRSS"));
    }
    m.processor = ProcessorSeconds(pid) - processorStart;
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    m.rssEnd = StatusKb(pid, "VmRSS");
    m.hwm = StatusKb(pid, "VmHWM");
    return m;
}

int Run(const Options& options)
{
    DesktopStation::Options session;
    session.stationExe = options.station;
    session.simExe = options.sim;
    session.simArgs = SimArgs(options);
    DesktopStation station(session);
    BringUp(station, options);
    if (!SleepUnlessStopped(std::chrono::duration<double>(options.settle)))
        throw std::runtime_error("stopped by a signal");
    std::printf("load average before: %s\n", LoadAverage().c_str());
    const Measure m = MeasureWindow(station, options.seconds);
    std::printf("load average after:  %s\n", LoadAverage().c_str());
    const std::size_t failures = DesktopStation::CountStatus(station.Now(), "[FAIL");
    std::printf("window: %.2f %% of one core (%.2f s over %.1f s); RSS %.1f MB at start, %.1f MB at end, "
                "highest %.1f MB; peak (VmHWM) %.1f MB; %zu failure lines in the status pane\n",
                100.0 * m.processor / m.seconds, m.processor, m.seconds, Mb(m.rssStart), Mb(m.rssEnd),
                Mb(m.rssHighest), Mb(m.hwm), failures);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    CLI::App app{"Processor time and memory of the station's window while the module streams"};
    app.add_option("--station", options.station, "the station's window program")->check(CLI::ExistingFile);
    app.add_option("--sim", options.sim, "the simulated module")->check(CLI::ExistingFile);
    app.add_option("--model", options.model, "module model, as the settings dialog lists it");
    app.add_option("--rate", options.rate, "epochs the module sends per second")->check(CLI::Range(0.1, 50.0));
    app.add_option("--time-scale", options.timeScale, "run the module's clock K times faster")
        ->check(CLI::Range(0.01, 1000.0));
    app.add_option("--settle", options.settle, "seconds between the bring-up and the measuring")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--seconds", options.seconds, "measuring interval in seconds")->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::printf("window load: %s, %s at %g epochs/s, settle %g s, measuring %g s\n", options.station.c_str(),
                options.model.c_str(), options.rate, options.settle, options.seconds);
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_window_load: %s\n", e.what());
        return 1;
    }
}
