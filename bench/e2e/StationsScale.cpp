// How many stations one machine carries with every wire TTFF true.
//
// For each count N, N stations run side by side as an operator runs them:
// N `vantrel-cli ttff` processes, each in a folder of its own against a
// simulated RX10 of its own (`vantrel-sim`, time scale 1, over a serial line
// of 115200 baud), cold starts. Each simulator's truth log gives, for every
// restart, when the module received it and when it wrote its first fixed
// sentence; the station's ttff.csv gives the TTFF on the wire. The processor
// time of each station is its user + system time, read from /proc when it has
// ended and before it is reaped, over its life from start to end.
//
//   vantrel_stations_scale [--stations 8,16,32,64] [--trials 3] [--cold 3-8] [--rate 10] [--baud 115200]
//                          [--limit 60] [--cli PATH] [--sim PATH] [--verbose]
//
// Prints one row per N: trials passed of all, the worst and mean wire TTFF
// minus the truth, trials within 20 ms, the processor time of one station as
// a share of one core (mean and highest), and how many cores' worth the whole
// machine (simulators, other users) was busy meanwhile; then the largest N
// below the first whose trials were not all within 20 ms.
// Exits 1 when some N had a trial off by more or not compared.
#include "platform/Process.h"
#include "platform/TemporaryDirectory.h"
#include "sim/SimProcess.h"
#include "sim/TruthFixes.h"
#include "stats/TrialCsv.h"

#include <CLI/CLI.hpp>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using vantrel::Process;
using vantrel::TemporaryDirectory;
using vantrel::TrialCsv;
using vantrel::TrialRecord;
using vantrel::simtest::SimProcess;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kGoalMs = 20;
// The truth log names the RX10's restart sentence so.
constexpr const char* kRestartSource = "PSRF101";

struct Options {
    std::vector<int> stations = {8, 16, 32, 64};
    int trials = 3;
    // Module seconds at time scale 1: short, as only the timing is measured.
    std::string cold = "3-8";
    double rate = 10;
    int baud = 115200;
    int limit = 60;
    std::string cli = VANTREL_CLI_EXE;
    std::string sim = VANTREL_SIM_EXE;
    bool verbose = false;
};

// Processor time of every process so far, from /proc/stat, to tell how
// many cores' worth the machine was busy (a virtual machine may show more
// processors than it has cores).
struct MachineTimes {
    double busy = 0; // seconds

    static MachineTimes Now()
    {
        std::ifstream in("/proc/stat");
        std::string cpu;
        in >> cpu;
        MachineTimes times;
        double value = 0;
        // user, nice, system, idle, iowait, irq, softirq, steal: idle, iowait
        // and the time the host gave to others are not the machine's work.
        for (int field = 0; field < 8 && in >> value; ++field) {
            if (field != 3 && field != 4 && field != 7)
                times.busy += value / static_cast<double>(::sysconf(_SC_CLK_TCK));
        }
        return times;
    }
};

// User + system seconds of an ended, unreaped child: its zombie's stat.
double ProcessorSeconds(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The command's name may hold spaces: the fields after it are counted
    // from its closing parenthesis (state is field 3, utime 14, stime 15).
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index == 14)
            utime = std::stod(field);
        if (index == 15)
            stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Whether the child has ended, leaving it unreaped so that its times stay.
bool HasEnded(int pid)
{
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR)
            return true; // not a child of ours any more: nothing to wait for
    }
    return info.si_pid == pid;
}

struct StationResult {
    int exitStatus = -1;
    double processorS = 0;
    double wallS = 0;
    int trials = 0;       // rows booked
    int timeouts = 0;
    std::vector<double> wireMinusTruthMs; // one per pass matched with a truth fix
    int unmatched = 0;    // passes without a truth fix or a wire figure
};

// One station: its simulator, then its `vantrel-cli ttff` in its own folder.
class ScaleStation {
public:
    ScaleStation(const Options& options, const fs::path& folder, const fs::path& deviceMap)
        : m_folder(folder)
    {
        fs::create_directories(folder);
        m_sim = std::make_unique<SimProcess>(
            options.sim,
            std::vector<std::string>{"--model", "RX10", "--time-scale", "1", "--rate", Number(options.rate),
                                     "--ttff-cold", options.cold, "--baud", std::to_string(options.baud), "--truth",
                                     Truth().string(), "--json"},
            deviceMap.string(), folder.string());
        m_ports = m_sim->ReadPorts();
        if (!m_ports.count("gps") || !m_ports.count("main"))
            throw std::runtime_error("the simulator of " + folder.string() + " named no ports:\n" + m_sim->Stderr());
    }

    void Start(const Options& options, const fs::path& deviceMap)
    {
        Process::Options run;
        run.environment["VANTREL_DEVICEMAP"] = deviceMap.string();
        run.output = Process::Stream::File(m_folder / "output.txt");
        m_started = Clock::now();
        m_station = std::make_unique<Process>(
            options.cli,
            std::vector<std::string>{"vantrel-cli", "ttff", "--workdir", m_folder.string(), "--model", "RX10",
                                     "--gps", m_ports["gps"], "--main", m_ports["main"], "--start", "cold",
                                     "--trials", std::to_string(options.trials), "--limit",
                                     std::to_string(options.limit)},
            run);
    }

    // Once the station has ended: its life and processor time taken, and
    // the process reaped. False while it runs.
    bool TakeEnd()
    {
        if (m_ended || !HasEnded(m_station->Pid()))
            return m_ended;
        m_ended = true;
        m_result.wallS = std::chrono::duration<double>(Clock::now() - m_started).count();
        m_result.processorS = ProcessorSeconds(m_station->Pid());
        m_result.exitStatus = m_station->Wait();
        return true;
    }

    // After TakeEnd: the simulator ended and the trials compared.
    StationResult Finish()
    {
        m_sim->Terminate();
        Compare(m_result);
        return m_result;
    }

    const fs::path& Folder() const { return m_folder; }

private:
    static std::string Number(double value)
    {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    fs::path Truth() const { return m_folder / "truth.jsonl"; }

    // The passes in order against the fixes of the restarts in order: a
    // trial that timed out left its restart without a fix.
    void Compare(StationResult& result) const
    {
        std::vector<TrialRecord> records;
        if (fs::exists(m_folder / "ttff.csv"))
            records = TrialCsv::ReadFile((m_folder / "ttff.csv").string());
        const auto fixes = vantrel::simtest::TrialFixes(Truth(), kRestartSource);
        std::size_t next = 0;
        for (const TrialRecord& record : records) {
            ++result.trials;
            if (!record.passed) {
                ++result.timeouts;
                continue;
            }
            if (next >= fixes.size() || !record.wireTtffMs) {
                ++result.unmatched;
                continue;
            }
            result.wireMinusTruthMs.push_back(*record.wireTtffMs - fixes[next++].sinceRestart * 1000);
        }
    }

    fs::path m_folder;
    std::unique_ptr<SimProcess> m_sim;
    std::map<std::string, std::string> m_ports;
    std::unique_ptr<Process> m_station;
    Clock::time_point m_started;
    bool m_ended = false;
    StationResult m_result;
};

struct Row {
    int stations = 0;
    int passed = 0; // passes compared with the truth
    int total = 0;  // trials asked for
    int within = 0;
    double worstMs = 0;
    double meanMs = 0;
    double corePercentMean = 0;
    double corePercentHighest = 0;
    double machineBusyCores = 0;
    double wallS = 0;

    bool Goal() const { return total > 0 && within == total; }
};

Row RunStations(const Options& options, int count)
{
    TemporaryDirectory dir("vantrel-scale");
    const fs::path deviceMap = dir.Path() / "devicemap";
    std::vector<std::unique_ptr<ScaleStation>> stations;
    for (int i = 1; i <= count; ++i)
        stations.push_back(std::make_unique<ScaleStation>(options, dir.Path() / ("station-" + std::to_string(i)),
                                                          deviceMap));
    const MachineTimes before = MachineTimes::Now();
    const auto started = Clock::now();
    for (auto& station : stations)
        station->Start(options, deviceMap);

    // The stations end in their own time; each one's life ends when it does.
    constexpr auto kEndCheck = std::chrono::milliseconds(100);
    for (;;) {
        // Every station looked at on each pass, so that none's end waits for another's.
        std::size_t ended = 0;
        for (auto& station : stations)
            ended += station->TakeEnd();
        if (ended == stations.size())
            break;
        std::this_thread::sleep_for(kEndCheck);
    }

    Row row;
    row.stations = count;
    row.total = count * options.trials;
    std::vector<double> errors, shares;
    for (auto& station : stations) {
        const StationResult result = station->Finish();
        const double share = result.wallS > 0 ? 100 * result.processorS / result.wallS : 0;
        shares.push_back(share);
        for (const double error : result.wireMinusTruthMs) {
            errors.push_back(error);
            row.within += std::fabs(error) <= kGoalMs;
            if (std::fabs(error) > std::fabs(row.worstMs))
                row.worstMs = error;
        }
        if (options.verbose || result.exitStatus != 0 || result.unmatched || result.trials != options.trials) {
            std::printf("  %s: exit %d, %d rows, %d timeouts, %d not compared, %.2f s of processor in %.1f s (%.2f %%)",
                        station->Folder().filename().c_str(), result.exitStatus, result.trials, result.timeouts,
                        result.unmatched, result.processorS, result.wallS, share);
            for (const double error : result.wireMinusTruthMs)
                std::printf(" %+.2f", error);
            std::printf("\n");
        }
    }
    row.wallS = std::chrono::duration<double>(Clock::now() - started).count();
    const MachineTimes after = MachineTimes::Now();
    row.passed = static_cast<int>(errors.size());
    if (!errors.empty())
        row.meanMs = std::accumulate(errors.begin(), errors.end(), 0.0) / static_cast<double>(errors.size());
    row.corePercentMean = std::accumulate(shares.begin(), shares.end(), 0.0) / static_cast<double>(shares.size());
    row.corePercentHighest = *std::max_element(shares.begin(), shares.end());
    if (row.wallS > 0)
        row.machineBusyCores = (after.busy - before.busy) / row.wallS;
    return row;
}

// The processors this process (and what it starts) may run on: fewer than
// are online under taskset.
int UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    CLI::App app{"Stations side by side, each on a simulated module of its own: wire TTFF against the truth, "
                 "and each station's processor time"};
    app.add_option("--stations", options.stations, "counts of stations to run side by side")
        ->delimiter(',')
        ->check(CLI::Range(1, 2048));
    app.add_option("--trials", options.trials, "cold trials per station")->check(CLI::Range(1, 100));
    app.add_option("--cold", options.cold, "cold start TTFF of the module, seconds A-B");
    app.add_option("--rate", options.rate, "epochs per second")->check(CLI::Range(0.5, 20.0));
    app.add_option("--baud", options.baud, "the module's line rate, 8N1; 0: no limit")->check(CLI::NonNegativeNumber);
    app.add_option("--limit", options.limit, "each trial's time limit, seconds")->check(CLI::Range(1, 86400));
    app.add_option("--cli", options.cli, "the vantrel-cli to run");
    app.add_option("--sim", options.sim, "the vantrel-sim to run");
    app.add_flag("--verbose", options.verbose, "print every station");
    CLI11_PARSE(app, argc, argv);
    // Smallest first: the largest N within the goal is the one before the first that missed it.
    std::sort(options.stations.begin(), options.stations.end());

    std::printf("%d cold trials a station, module TTFF %s s, %g epochs/s, line %d baud, time scale 1; "
                "%d of %ld processors online usable; load average %s\n",
                options.trials, options.cold.c_str(), options.rate, options.baud, UsableProcessors(), ::sysconf(_SC_NPROCESSORS_ONLN),
                LoadAverage().c_str());
    std::printf("wire - truth: the wire TTFF minus the module's first fixed sentence written - restart received\n\n");
    std::printf("| stations | passed | worst wire - truth ms | mean ms | within %g ms | station CPU %% of a core, "
                "mean | highest | machine busy, cores | wall s | load after |\n"
                "|---|---|---|---|---|---|---|---|---|---|\n",
                kGoalMs);
    std::fflush(stdout);
    int largest = 0;
    bool every = true;
    try {
        for (const int count : options.stations) {
            const Row row = RunStations(options, count);
            std::printf("| %d | %d of %d | %+.2f | %+.2f | %d of %d | %.2f | %.2f | %.2f | %.0f | %s |\n", row.stations,
                        row.passed, row.total, row.worstMs, row.meanMs, row.within, row.total,
                        row.corePercentMean, row.corePercentHighest, row.machineBusyCores, row.wallS,
                        LoadAverage().c_str());
            std::fflush(stdout);
            every = every && row.Goal();
            if (every)
                largest = count;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_stations_scale: %s\n", e.what());
        return 1;
    }
    if (largest > 0)
        std::printf("\nlargest N with every trial within %g ms: %d\n", kGoalMs, largest);
    else
        std::printf("\nno N had every trial within %g ms\n", kGoalMs);
    return every ? 0 : 1;
}
