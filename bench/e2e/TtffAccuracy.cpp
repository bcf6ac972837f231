// How closely the station's TTFF follows the module's true one, as the wire
// times it and as the 100 ms ticks book it.
//
// For each start type and each epoch rate, N trials run on the station's
// window (headless host) against the simulated module at time scale 1. The
// module's truth log gives, for every restart, when the module received it
// and when it wrote its first fixed sentence: their difference is the truth.
// Warm and cold starts run on an RX10 (restart sentence), hot starts on an
// RX30 through the runner stand-in, where the restart is the runner's start;
// cold starts of modules of other makers (Other) by their PMTK and UBX
// restarts.
//
//   vantrel_ttff_accuracy [--trials N] [--rates 1,10] [--warm A-B] [--cold A-B] [--hot A-B] [--baud N]
//                         [--verbose]
//
// Prints, per start type and rate: trials passed and timed out; the wire
// TTFF minus the truth (mean, worst, trials within 20 ms); the booked TTFF
// minus the truth (mean, worst). Exits 1 when a wire TTFF is more than 20 ms
// from the truth or a trial could not be compared.
#include "StationSession.h"
#include "res/resource.h"
#include "settings/ModuleModel.h"
#include "sim/SimProcess.h"
#include "sim/TruthFixes.h"
#include "tests/support/ScopedWorkDir.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using vantrel::ModuleModel;
using vantrel::ScopedWorkDir;
using vantrel::SettingsOverlay;
using vantrel::StationSession;
using vantrel::TrialRecord;

namespace fs = std::filesystem;

namespace {

constexpr double kGoalMs = 20;

struct Options {
    int trials = 10;
    std::vector<double> rates = {1, 10}; // epochs per second
    // Module seconds at time scale 1: short, as only the timing is measured.
    std::string warm = "2-6";
    std::string cold = "3-8";
    std::string hot = "0.8-2";
    // The RX10's line carries no more than a serial line at this rate, as a
    // real module's does; the runner's pair is not limited.
    int baud = 115200;
    bool verbose = false;
};

struct StartKind {
    const char* name;
    const char* model;  // RX10, RX30, or Other restarted by `protocol`
    int startType;      // index in the start-type list
    const char* source; // the truth log's source of the trials' restarts
    const char* protocol = nullptr; // Other's restart protocol, as --restart takes it
};

struct Trial {
    double wireMs = 0;
    double bookedS = 0;
    double truthS = 0;
};

struct Outcome {
    std::vector<Trial> trials;
    int timeouts = 0;
    int unmatched = 0; // passes without a truth fix, or without a wire figure
};

class Bench {
public:
    explicit Bench(const Options& options) : m_options(options)
    {
        ::setenv("VANTREL_DEVICEMAP", (m_dir.Path() / "devicemap").c_str(), 1);
        fs::create_directories(m_dir.Path() / "Bat");
        fs::create_symlink(VANTREL_SIM_EXE, m_dir.Path() / "Bat/gps50");
    }

    Outcome Run(const StartKind& kind, double rate)
    {
        const fs::path truth = m_dir.Path() / (std::string(kind.name) + "-" + std::to_string(m_runs++) + ".jsonl");
        std::vector<std::unique_ptr<vantrel::simtest::SimProcess>> sims;
        SettingsOverlay settings;
        const ModuleModel& model = *ModuleModel::Named(kind.model);
        settings.model = model.index;
        if (model.throughRunner) {
            std::ofstream(m_dir.Path() / "Bat/gpsconfig50.xml")
                << "[CONFIG]\nTimeScale=\"1\"\nRate=\"" << rate << "\"\nTtffHot=\"" << m_options.hot
                << "\"\nTruth=\"" << truth.string() << "\"\n";
            sims.push_back(Start({"pair", "--count", "2", "--json"}));
            const auto ports = sims.back()->ReadPorts();
            settings.pair = ports.at("pair0.a");
            settings.gps = ports.at("pair0.b");
            settings.main = ports.at("pair1.a");
            settings.rfType = 0;
        } else {
            std::vector<std::string> args = {"--model", kind.model, "--time-scale", "1", "--rate", std::to_string(rate),
                                             "--ttff-warm", m_options.warm, "--ttff-cold", m_options.cold, "--ttff-hot",
                                             m_options.hot, "--baud", std::to_string(m_options.baud), "--truth",
                                             truth.string(), "--json"};
            if (kind.protocol) {
                args.insert(args.end(), {"--protocol", kind.protocol});
                settings.restart = kind.protocol;
            }
            sims.push_back(Start(args));
            const auto ports = sims.back()->ReadPorts();
            settings.gps = ports.at("gps");
            settings.main = ports.at("main");
        }

        std::ostringstream printed;
        StationSession station(printed, settings);
        if (!station.RunUntilReading(station.Station().Settings().fixTimeout))
            throw std::runtime_error(std::string(kind.name) + ": the bring-up failed:\n" + printed.str());
        station.RunTtff(kind.startType, 120, m_options.trials);
        return Compare(station.Station().TrialRecords(), vantrel::simtest::TrialFixes(truth, kind.source));
    }

private:
    // The passes in order against the fixes of the trials' restarts in order:
    // a trial that timed out left its restart without a fix.
    static Outcome Compare(const std::vector<TrialRecord>& records, const std::vector<vantrel::simtest::TruthFix>& fixes)
    {
        Outcome outcome;
        std::size_t next = 0;
        for (const TrialRecord& record : records) {
            if (!record.passed) {
                ++outcome.timeouts;
                continue;
            }
            if (next >= fixes.size() || !record.wireTtffMs || !record.ttff) {
                ++outcome.unmatched;
                continue;
            }
            outcome.trials.push_back({*record.wireTtffMs, *record.ttff, fixes[next++].sinceRestart});
        }
        return outcome;
    }

    std::unique_ptr<vantrel::simtest::SimProcess> Start(const std::vector<std::string>& args)
    {
        return std::make_unique<vantrel::simtest::SimProcess>(VANTREL_SIM_EXE, args,
                                                              (m_dir.Path() / "devicemap").string(),
                                                              m_dir.Path().string());
    }

    Options m_options;
    ScopedWorkDir m_dir;
    int m_runs = 0;
};

// Prints one row of the table; false when the wire missed the goal.
bool Report(const StartKind& kind, double rate, const Outcome& outcome, bool verbose)
{
    double wireSum = 0, wireWorst = 0, bookedSum = 0, bookedWorst = 0;
    int within = 0;
    for (const Trial& t : outcome.trials) {
        const double wire = t.wireMs - t.truthS * 1000;
        const double booked = (t.bookedS - t.truthS) * 1000;
        wireSum += wire;
        bookedSum += booked;
        if (std::fabs(wire) > std::fabs(wireWorst))
            wireWorst = wire;
        if (std::fabs(booked) > std::fabs(bookedWorst))
            bookedWorst = booked;
        within += std::fabs(wire) <= kGoalMs;
        if (verbose)
            std::printf("    truth %7.1f ms  wire %+7.2f ms  booked %+7.1f ms\n", t.truthS * 1000, wire, booked);
    }
    const double n = std::max<double>(1, static_cast<double>(outcome.trials.size()));
    std::printf("| %-9s | %4g Hz | %2zu | %d | %+7.2f | %+7.2f | %2d of %2zu | %+7.1f | %+7.1f |\n", kind.name, rate,
                outcome.trials.size(), outcome.timeouts, wireSum / n, wireWorst, within, outcome.trials.size(),
                bookedSum / n, bookedWorst);
    return outcome.unmatched == 0 && within == static_cast<int>(outcome.trials.size()) && !outcome.trials.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    CLI::App app{"TTFF of the station, on the wire and by ticks, against the simulated module's truth log"};
    app.add_option("--trials", options.trials, "trials per start type and rate")->check(CLI::PositiveNumber);
    app.add_option("--rates", options.rates, "epochs per second to try")->delimiter(',')->check(CLI::Range(0.5, 20.0));
    app.add_option("--warm", options.warm, "warm start TTFF of the module, seconds A-B");
    app.add_option("--cold", options.cold, "cold start TTFF of the module, seconds A-B");
    app.add_option("--hot", options.hot, "hot start TTFF of the module, seconds A-B");
    app.add_option("--baud", options.baud, "the RX10's line rate, 8N1; 0: no limit")->check(CLI::NonNegativeNumber);
    app.add_flag("--verbose", options.verbose, "print every trial");
    CLI11_PARSE(app, argc, argv);

    const StartKind kinds[] = {
        {"warm", "RX10", 0, "PSRF101"},
        {"cold", "RX10", 1, "PSRF101"},
        {"hot", "RX30", 2, "runner Hot_Starts"},
        // Modules of other makers, restarted by their own protocols.
        {"pmtk-cold", "Other", 1, "PMTK103", "pmtk"},
        {"ubx-cold", "Other", 1, "UBX-CFG-RST", "ubx"},
    };
    std::printf("TTFF against the truth: %d trials each, time scale 1, RX10 line %d baud; truth = module's first "
                "fixed sentence written - restart received\n\n",
                options.trials, options.baud);
    std::printf("| start | rate | passes | timeouts | wire - truth mean ms | worst ms | within %g ms | "
                "booked - truth mean ms | worst ms |\n|---|---|---|---|---|---|---|---|---|\n",
                kGoalMs);
    bool goal = true;
    try {
        Bench bench(options);
        for (const double rate : options.rates) {
            for (const StartKind& kind : kinds) {
                const Outcome outcome = bench.Run(kind, rate);
                goal = Report(kind, rate, outcome, options.verbose) && goal;
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_ttff_accuracy: %s\n", e.what());
        return 1;
    }
    std::printf("\nevery wire TTFF within %g ms of the truth: %s\n", kGoalMs, goal ? "yes" : "no");
    return goal ? 0 : 1;
}
