// How closely the station's booked TTFF follows the module's true one.
//
// For each start type, N trials run on the station's window (headless host)
// against the simulated module, which writes a truth log: for every restart
// the real time from its first epoch without fix to its first epoch with
// one ("fix" events, field "interval", real seconds at any time scale). The
// station counts its 100 ms ticks of real time between seeing the fix gone
// and seeing it back, so the two are directly comparable. Warm and cold
// starts run on an RX10 (restart sentence), hot starts on an RX30 through
// the runner stand-in (the only model that offers HOT).
//
//   vantrel_ttff_accuracy [--trials N] [--time-scale K] [--hot-time-scale K] [--epochs-per-second R] [--verbose]
//
// The module sends R epochs per second of real time (default 1, as a real
// module does), whatever its clock's speed-up.
//
// Prints, per start type: trials passed, mean of booked minus truth, the
// worst difference, and the share of trials within 0.1 s and 0.2 s.
#include "HeadlessStation.h"
#include "res/resource.h"
#include "settings/ModuleModel.h"
#include "sim/SimProcess.h"
#include "sim/TruthFixes.h"
#include "tests/support/ScopedWorkDir.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    int trials = 10;
    double timeScale = 10;   // warm and cold: 2.5-4 s of real time
    double hotTimeScale = 1; // hot: 1-2 s of real time
    double epochsPerSecond = 1; // real time
    bool verbose = false;
};

struct StartKind {
    const char* name;
    const char* model;  // RX10 or RX30
    int startType;      // index in the start-type list
    const char* source; // the truth log's source of the trials' restarts
};

struct Trial {
    double booked = 0;
    double truth = 0;
};

double Seconds(Clock::time_point when)
{
    return std::chrono::duration<double>(when.time_since_epoch()).count();
}

// A pass line's TTFF, or a negative value for other lines.
double BookedTtff(const std::string& line)
{
    static const std::regex kPass(R"(\[PASS:\] \[\d+ T\]TTFF  (\d+\.\d)s, .*)");
    std::smatch m;
    return std::regex_match(line, m, kPass) ? std::stod(m[1]) : -1;
}

std::vector<std::string> StatusLines(CVantrelDlg& dlg)
{
    std::vector<std::string> lines;
    std::istringstream text(dlg.GetDlgItemText(IDC_STATUS));
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class Bench {
public:
    explicit Bench(const Options& options) : m_options(options)
    {
        ::setenv("VANTREL_DEVICEMAP", (m_dir.Path() / "devicemap").c_str(), 1);
        fs::create_directories(m_dir.Path() / "Bat");
        fs::create_symlink(VANTREL_SIM_EXE, m_dir.Path() / "Bat/gps50");
    }

    std::vector<Trial> Run(const StartKind& kind, int& timeouts)
    {
        const fs::path truth = m_dir.Path() / (std::string(kind.name) + "-truth.jsonl");
        std::vector<std::unique_ptr<vantrel::simtest::SimProcess>> sims;
        StationSettings settings;
        const ModuleModel& model = *ModuleModel::Named(kind.model);
        settings.model = model.index;
        if (model.throughRunner) {
            std::ofstream(m_dir.Path() / "Bat/gpsconfig50.xml")
                << "[CONFIG]\nTimeScale=\"" << m_options.hotTimeScale << "\"\nRate=\""
                << m_options.epochsPerSecond / m_options.hotTimeScale
                << "\"\nTruth=\"" << truth.string() << "\"\n";
            sims.push_back(Start({"pair", "--count", "2", "--json"}));
            const auto ports = sims.back()->ReadPorts();
            settings.pair = ports.at("pair0.a");
            settings.gps = ports.at("pair0.b");
            settings.main = ports.at("pair1.a");
            settings.rfType = 0;
        } else {
            sims.push_back(Start({"--model", "RX10", "--time-scale", std::to_string(m_options.timeScale), "--rate",
                                  std::to_string(m_options.epochsPerSecond / m_options.timeScale), "--truth", truth.string(), "--json"}));
            const auto ports = sims.back()->ReadPorts();
            settings.gps = ports.at("gps");
            settings.main = ports.at("main");
        }

        std::ostringstream printed;
        HeadlessStation station(printed);
        station.ApplySettings(settings);
        CVantrelDlg& dlg = station.Window();
        if (!station.RunUntilReading())
            throw std::runtime_error(std::string(kind.name) + ": the bring-up failed:\n" + printed.str());
        dlg.SetCurSel(IDC_STARTTYPE, kind.startType);
        dlg.SetDlgItemText(IDC_TIMELIMIT, "120");
        dlg.SetDlgItemText(IDC_TESTTIMES, std::to_string(m_options.trials));
        dlg.UserClicked(IDC_START);

        // Each pass line is noted with the time it appeared; its fix is the
        // last trial fix logged before it.
        std::vector<std::pair<double, double>> passes; // seen at, booked
        std::size_t seen = 0;
        timeouts = 0;
        station.Host().WaitPumping([&] {
            const auto lines = StatusLines(dlg);
            for (; seen < lines.size(); ++seen) {
                if (const double booked = BookedTtff(lines[seen]); booked >= 0)
                    passes.emplace_back(Seconds(Clock::now()), booked);
                else if (lines[seen].rfind("[FAIL:]", 0) == 0)
                    ++timeouts;
            }
            return !station.Host().IsTimerRunning(dlg, 1);
        });

        const auto fixes = vantrel::simtest::TrialFixes(truth, kind.source);
        std::vector<Trial> trials;
        for (const auto& [seenAt, booked] : passes) {
            const auto after = std::find_if(fixes.begin(), fixes.end(), [&](const auto& f) { return f.loggedAt > seenAt; });
            if (after == fixes.begin())
                continue;
            trials.push_back({booked, std::prev(after)->interval});
            if (m_options.verbose)
                std::printf("  %s trial: booked %.1f s, truth %.3f s\n", kind.name, booked, trials.back().truth);
        }
        return trials;
    }

private:
    std::unique_ptr<vantrel::simtest::SimProcess> Start(const std::vector<std::string>& args)
    {
        return std::make_unique<vantrel::simtest::SimProcess>(VANTREL_SIM_EXE, args,
                                                              (m_dir.Path() / "devicemap").string(),
                                                              m_dir.Path().string());
    }

    Options m_options;
    ScopedWorkDir m_dir;
};

void Report(const StartKind& kind, const std::vector<Trial>& trials, int timeouts)
{
    if (trials.empty()) {
        std::printf("%-5s no pass to compare (%d timed out)\n", kind.name, timeouts);
        return;
    }
    double sum = 0;
    double worst = 0;
    int within01 = 0;
    int within02 = 0;
    for (const Trial& t : trials) {
        const double diff = t.booked - t.truth;
        sum += diff;
        if (std::fabs(diff) > std::fabs(worst))
            worst = diff;
        // A hair of slack: the booked value has one decimal.
        within01 += std::fabs(diff) <= 0.1 + 1e-9;
        within02 += std::fabs(diff) <= 0.2 + 1e-9;
    }
    const double n = static_cast<double>(trials.size());
    std::printf("%-5s passed %2zu, timed out %d: booked - truth mean %+.3f s, worst %+.3f s, "
                "within 0.1 s %3.0f%%, within 0.2 s %3.0f%%\n",
                kind.name, trials.size(), timeouts, sum / n, worst, 100 * within01 / n, 100 * within02 / n);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    CLI::App app{"TTFF accuracy of the station against the simulated module's truth log"};
    app.add_option("--trials", options.trials, "trials per start type")->check(CLI::PositiveNumber);
    app.add_option("--time-scale", options.timeScale, "module clock speed-up for warm and cold starts")
        ->check(CLI::Range(0.1, 100.0));
    app.add_option("--hot-time-scale", options.hotTimeScale, "module clock speed-up for hot starts (RX30)")
        ->check(CLI::Range(0.1, 100.0));
    app.add_option("--epochs-per-second", options.epochsPerSecond, "epochs the module sends per real second")
        ->check(CLI::Range(1.0, 20.0));
    app.add_flag("--verbose", options.verbose, "print every trial");
    CLI11_PARSE(app, argc, argv);

    const StartKind kinds[] = {
        {"warm", "RX10", 0, "PSRF101"},
        {"cold", "RX10", 1, "PSRF101"},
        {"hot", "RX30", 2, "runner Hot_Starts"},
    };
    std::printf("TTFF accuracy: %d trials per start type, time scale %g (hot %g), %g epochs per real second\n",
                options.trials, options.timeScale, options.hotTimeScale, options.epochsPerSecond);
    try {
        Bench bench(options);
        for (const StartKind& kind : kinds) {
            int timeouts = 0;
            const auto trials = bench.Run(kind, timeouts);
            Report(kind, trials, timeouts);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_ttff_accuracy: %s\n", e.what());
        return 1;
    }
    return 0;
}
