// vantrel-cli's life cycle against the simulated module: a signal during a
// TTFF test ends the runner with the station (one station or several side by
// side), the runner writes into /dev/null and holds none of the station's
// files, and a module that vanishes ends monitor and ttff at once with one
// "lost" line.
#include "CliProcess.h"
#include "StationFixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <thread>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace vantrel::e2e {
namespace {

// The runners (Bat/gps50, Bat/gps51) that run in `dir`, whoever their parent.
std::vector<pid_t> RunnersIn(const fs::path& dir)
{
    std::vector<pid_t> runners;
    const fs::path wanted = fs::weakly_canonical(dir);
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        const fs::path cwd = fs::read_symlink(entry.path() / "cwd", error);
        if (error || cwd != wanted)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string first;
        std::getline(cmdline, first, '\0');
        if (first == "Bat/gps50" || first == "Bat/gps51")
            runners.push_back(std::stoi(entry.path().filename().string()));
    }
    return runners;
}

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.rfind(prefix, 0) == 0; }));
}

// Waits until `done` holds; false after `bound`. Bounds are generous: two
// loaded cores may stall a bring-up for many seconds.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    return done();
}

bool Testing(const CliProcess& cli)
{
    for (const auto& line : cli.Lines()) {
        if (line.find("info: [INFO:] [Testing TTFF: ") != std::string::npos)
            return true;
    }
    return false;
}

class CliLifecycleTest : public StationFixture {
protected:
    // An RX30 whose runner's clock runs twice as fast: a cold start of 30
    // module seconds still takes 15 s, long enough to be inside a trial.
    std::vector<std::string> Rx30(const fs::path& workdir)
    {
        fs::create_directories(workdir / "Bat");
        for (const char* runner : {"Bat/gps50", "Bat/gps51"}) {
            if (!fs::exists(workdir / runner))
                fs::create_symlink(simtest::SimProcess::Executable(), workdir / runner);
        }
        WriteRunnerConfig(fs::relative(workdir / "Bat/gpsconfig50.xml", WorkDir().Path()).string(), 2);
        const Ports ports = StartPairs(2);
        return {"--model", "RX30", "--gps", ports.at("pair0.b"), "--pair", ports.at("pair0.a"),
                "--main", ports.at("pair1.a"), "--rf-type", "0"};
    }
};

// Every signal that would end the station by default is a stop request: a
// closed terminal (SIGHUP), a reader gone (SIGPIPE), a stray SIGUSR1. And
// SIGKILL, which no program can handle, takes the runner with the station.
TEST_F(CliLifecycleTest, ASignalDuringATrialEndsTheRunnerWithTheStation)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        const fs::path workdir = WorkDir().Path() / ("station-" + std::to_string(signal));
        std::vector<std::string> args = {"ttff", "--workdir", workdir.string(), "--start", "cold",
                                         "--limit", "120", "--trials", "3"};
        const auto rx30 = Rx30(workdir);
        args.insert(args.end(), rx30.begin(), rx30.end());
        CliProcess cli(args, workdir.string() + ".out");
        ASSERT_TRUE(WaitFor([&] { return Testing(cli); }, 60s)) << ::testing::PrintToString(cli.Lines());
        ASSERT_FALSE(RunnersIn(workdir).empty());
        cli.Signal(signal);
        // The station ends the runner and closes its ports before it exits.
        EXPECT_EQ(cli.Wait(30s), 128 + signal);
        // A killed station's runner is killed by the system as its parent
        // dies, a moment later.
        EXPECT_TRUE(WaitFor([&] { return RunnersIn(workdir).empty(); }, 10s));
        EndCase();
    }
}

TEST_F(CliLifecycleTest, ASignalToStationsSideBySideEndsEveryStationsRunner)
{
    const fs::path bench = WorkDir().Path() / "bench";
    std::string stations;
    for (const char* name : {"station-1", "station-2"}) {
        const auto rx30 = Rx30(bench / name);
        stations += "RX30 gps=" + rx30[3] + " pair=" + rx30[5] + " main=" + rx30[7] + " rf-type=0\n";
    }
    WriteFileBytes(WorkDir().Path() / "stations.txt", stations);
    CliProcess cli({"ttff", "--stations", (WorkDir().Path() / "stations.txt").string(), "--workdir", bench.string(),
                    "--start", "cold", "--limit", "120", "--trials", "3"},
                   WorkDir().Path() / "out.txt");
    const auto bothTesting = [&] {
        const auto lines = cli.Lines();
        return CountOf(lines, "[station-1] info: [INFO:] [Testing TTFF: ") > 0 &&
               CountOf(lines, "[station-2] info: [INFO:] [Testing TTFF: ") > 0;
    };
    ASSERT_TRUE(WaitFor(bothTesting, 90s)) << ::testing::PrintToString(cli.Lines());
    ASSERT_EQ(RunnersIn(bench / "station-1").size() + RunnersIn(bench / "station-2").size(), 2u);
    cli.Signal(SIGTERM);
    EXPECT_EQ(cli.Wait(60s), 128 + SIGTERM);
    EXPECT_TRUE(RunnersIn(bench / "station-1").empty());
    EXPECT_TRUE(RunnersIn(bench / "station-2").empty());
}

TEST_F(CliLifecycleTest, TheRunnersOutputNeverReachesMonitorsJsonLines)
{
    // A runner that talks on both standard streams before it serves the
    // module, and leaves its descriptors open for a look.
    const fs::path workdir = WorkDir().Path() / "noisy";
    fs::create_directories(workdir / "Bat");
    WriteFileBytes(workdir / "Bat/gps50", "#!/bin/bash\necho 'runner says hello'\necho 'runner warns' >&2\n"
                                          "exec -a \"$0\" " + simtest::SimProcess::Executable() + " \"$@\"\n");
    fs::permissions(workdir / "Bat/gps50", fs::perms::owner_all);
    std::vector<std::string> args = {"monitor", "--json", "--seconds", "4", "--workdir", workdir.string()};
    const auto rx30 = Rx30(workdir);
    args.insert(args.end(), rx30.begin(), rx30.end());
    CliProcess cli(args, workdir.string() + ".out", workdir.string() + ".err");
    ASSERT_TRUE(WaitFor([&] { return !RunnersIn(workdir).empty(); }, 60s));
    const pid_t runner = RunnersIn(workdir).front();
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(runner) + "/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(entry.path(), error).string();
        const int fd = std::stoi(entry.path().filename().string());
        if (fd <= 2) {
            EXPECT_EQ(target, "/dev/null") << fd;
        }
        EXPECT_EQ(target.find("log.txt"), std::string::npos) << fd;
    }
    EXPECT_EQ(cli.Wait(60s), 0);
    const auto lines = cli.Lines();
    ASSERT_GE(lines.size(), 2u);
    for (const auto& line : lines)
        EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
}

TEST_F(CliLifecycleTest, AVanishedModuleEndsMonitorAndTtffAtOnceWithOneLine)
{
    struct Row {
        const char* name;
        std::vector<std::string> command;
        std::vector<std::string> sim;
        int status; // ttff's module ends in an error: 3
    };
    // Neither would end by itself for minutes: monitor runs 600 s, and the
    // module without a fix keeps each of the three trials to its limit.
    const Row rows[] = {
        {"monitor", {"monitor", "--seconds", "600", "--model", "RX20"},
         {"--model", "RX20", "--time-scale", "4", "--seed", "3"}, 1},
        {"ttff through the RX10's reset", {"ttff", "--start", "cold", "--limit", "120", "--trials", "3", "--model", "RX10"},
         {"--model", "RX10", "--time-scale", "20", "--seed", "1", "--no-fix"}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Ports ports = StartSim(row.sim);
        const fs::path workdir = WorkDir().Path() / ("vanish-" + row.command[0]);
        std::vector<std::string> args = row.command;
        args.insert(args.end(), {"--workdir", workdir.string(), "--gps", ports.at("gps")});
        if (ports.count("main"))
            args.insert(args.end(), {"--main", ports.at("main")});
        CliProcess cli(args, workdir.string() + ".out");
        // Inside a trial, or two epochs printed (a line that starts with the UTC time).
        const auto started = [&] {
            const auto lines = cli.Lines();
            const auto epochs = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.size() > 8 && line[2] == ':' && line[5] == ':';
            });
            return Testing(cli) || epochs >= 2;
        };
        ASSERT_TRUE(WaitFor(started, 60s)) << ::testing::PrintToString(cli.Lines());
        EndSimulators();
        // The loss shows within the read that finds it (about 2 s); the
        // bound leaves room for a loaded machine, far below the minutes
        // either would run on.
        EXPECT_EQ(cli.Wait(45s), row.status);
        const auto lines = cli.Lines();
        const std::string printed = ::testing::PrintToString(lines);
        EXPECT_EQ(CountOf(lines, "[FAIL:] GPS port " + ports.at("gps") + " lost: the device hung up"), 1u)
            << printed;
        EXPECT_EQ(CountOf(lines, "[FAIL:] module Reset fail!"), 0u) << printed;
        EndCase();
    }
}

// Two stations in one folder would mix their lines in log.txt and their
// trials in ttff.csv: the second is refused at once, whichever command it
// is, until the first has ended, killed or not.
TEST_F(CliLifecycleTest, ASecondStationInTheSameFolderIsRefusedUntilTheFirstHasEnded)
{
    const Ports ports = StartSim({"--model", "RX20", "--time-scale", "20", "--seed", "1"});
    const fs::path dir = WorkDir().Path() / "bench";
    const std::vector<std::string> station = {"--workdir", dir.string(), "--model", "RX20", "--gps", ports.at("gps")};
    const auto command = [&](std::vector<std::string> words, const std::vector<std::string>& more) {
        words.insert(words.begin() + 1, station.begin(), station.end());
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    CliProcess first(command({"ttff"}, {"--start", "cold", "--limit", "120", "--trials", "100"}),
                     WorkDir().Path() / "first.txt");
    ASSERT_TRUE(WaitFor([&] { return Testing(first); }, 60s)) << ::testing::PrintToString(first.Lines());

    const std::string held = "the folder is in use by vantrel-cli ttff (pid " + std::to_string(first.Pid()) + ")";
    const struct {
        std::vector<std::string> words;
        int status;
    } rows[] = {
        {command({"ttff"}, {"--trials", "1"}), 3},
        {command({"monitor"}, {"--seconds", "1"}), 1},
        {command({"send"}, {"$PSRF103,00,01,00,01"}), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.words[0]);
        const fs::path errors = WorkDir().Path() / (row.words[0] + "-errors.txt");
        CliProcess second(row.words, WorkDir().Path() / (row.words[0] + ".txt"), errors);
        EXPECT_EQ(second.Wait(30s), row.status);
        EXPECT_EQ(ReadFileBytes(errors), row.words[0] + ": " + held + "\n");
        EXPECT_TRUE(second.Lines().empty()) << ::testing::PrintToString(second.Lines());
    }

    // A killed holder lets go of the folder with its process.
    first.Signal(SIGKILL);
    EXPECT_EQ(first.Wait(30s), 128 + SIGKILL);
    CliProcess after(command({"ttff"}, {"--start", "cold", "--limit", "30", "--trials", "1"}),
                     WorkDir().Path() / "after.txt");
    EXPECT_EQ(after.Wait(90s), 0) << ::testing::PrintToString(after.Lines());
}

} // namespace
} // namespace vantrel::e2e
