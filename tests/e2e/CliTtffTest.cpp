// vantrel-cli ttff, run as a program against the simulated module: every
// model passes; a silent module and one without fix fail with their lines.
#include "CliProcess.h"
#include "StationFixture.h"

#include "stats/TrialCsv.h"

#include "tests/support/FileContents.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedWorkDir.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include <sys/stat.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace vantrel::e2e {
namespace {

// The status lines of the output, without the info line's changes.
// The status-pane lines: without the info-line changes and the summary
// lines (statistics, verdict) printed after the test.
std::vector<std::string> StatusOf(const CliResult& result)
{
    std::vector<std::string> lines;
    for (const auto& line : result.lines) {
        const bool other = line.rfind("info: ", 0) == 0 || line.rfind("statistics: ", 0) == 0 ||
                           line.rfind("verdict: ", 0) == 0;
        if (!other)
            lines.push_back(line);
    }
    return lines;
}

class CliTtffTest : public StationFixture {
protected:
    std::vector<std::string> PortOptions(const char* model, const Ports& ports)
    {
        std::vector<std::string> options = {"--workdir", WorkDir().Path().string(), "--model", model};
        if (std::string(model) == "RX30") {
            options.insert(options.end(), {"--gps", ports.at("pair0.b"), "--pair", ports.at("pair0.a"), "--main",
                                           ports.at("pair1.a"), "--rf-type", "0"});
            return options;
        }
        options.insert(options.end(), {"--gps", ports.at("gps")});
        if (ports.count("main"))
            options.insert(options.end(), {"--main", ports.at("main")});
        return options;
    }

    CliResult Ttff(std::vector<std::string> options, const std::vector<std::string>& test)
    {
        options.insert(options.begin(), "ttff");
        options.insert(options.end(), test.begin(), test.end());
        // A bring-up of a few seconds and a trial of two at most; a loaded
        // machine may stretch both many times.
        return RunCli(options, WorkDir().Path() / "cli-output.txt", 90s);
    }
};

TEST_F(CliTtffTest, EveryModelPassesAgainstTheModule)
{
    for (const char* model : {"RX10", "RX20", "RX20MCU", "Other", "RX30"}) {
        SCOPED_TRACE(model);
        Ports ports;
        if (std::string(model) == "RX30") {
            WriteRunnerConfig("Bat/gpsconfig50.xml", 20);
            ports = StartPairs(2);
        } else {
            ports = StartSim({"--model", model, "--time-scale", "20", "--seed", "1"});
        }
        const CliResult result = Ttff(PortOptions(model, ports), {"--start", "cold", "--limit", "30", "--trials", "1"});
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(result.lines);
        const auto status = StatusOf(result);
        ASSERT_GE(status.size(), 3u);
        EXPECT_EQ(status.end()[-3].rfind("[PASS:] [1 T]TTFF  ", 0), 0u) << status.end()[-3];
        // Every model's trial, the runner's too, is timed on the wire.
        EXPECT_EQ(status.end()[-2].rfind("[INFO:] [1 T]Wire TTFF ", 0), 0u) << status.end()[-2];
        EXPECT_EQ(status.end()[-2].find("not measured"), std::string::npos) << status.end()[-2];
        // The module's verdict ends the test.
        EXPECT_EQ(status.back(), "[PASS:] Module: PASS");
        EndCase();
    }
}

TEST_F(CliTtffTest, AMultiSystemModulePassesWhenEveryTalkerIsRead)
{
    const Ports ports = StartSim({"--model", "RX20", "--talkers", "gn", "--time-scale", "20", "--seed", "1"});
    std::vector<std::string> options = PortOptions("RX20", ports);
    options.insert(options.end(), {"--talkers", "all"});
    const CliResult result = Ttff(options, {"--start", "cold", "--limit", "30", "--trials", "2"});
    EXPECT_EQ(result.status, 0) << ::testing::PrintToString(result.lines);
    const auto status = StatusOf(result);
    ASSERT_GE(status.size(), 3u);
    EXPECT_EQ(status.end()[-3].rfind("[PASS:] [2 T]TTFF  ", 0), 0u) << status.end()[-3];
    // Each trial records its satellites by system at the first fix.
    for (const TrialRecord& record : TrialCsv::ReadFile((WorkDir().Path() / "ttff.csv").string())) {
        std::string systems;
        for (const SystemCount& count : record.systems) {
            systems += count.system;
            EXPECT_GT(count.used, 0) << count.system;
        }
        EXPECT_EQ(systems, "EGR");
        // Every talker's fix ends the trial on the wire too.
        EXPECT_TRUE(record.wireTtffMs);
    }
}

TEST_F(CliTtffTest, ASilentModuleAndOneWithoutFixFailWithTheirLines)
{
    struct Row {
        const char* name;
        const char* fault;
        int exitStatus; // the module's outcome: 3 ERROR, 1 FAIL
        std::vector<std::string> status; // the status lines printed, in order
    };
    const std::vector<Row> rows = {
        {"silent", "--silent", 3,
         {"[INFO:] Please Open module power,connecting...", "[INFO:] 'AT' command Test com port!",
          "[FAIL:] Connect Module fail!please retry.", "[FAIL:] Module: ERROR, Connect Module fail!please retry."}},
        {"no fix", "--no-fix", 1,
         {"[INFO:] Please Open module power,connecting...", "[INFO:] 'AT' command Test com port!",
          "[INFO:] AT+CGPSPWR=1 Power on!", "[INFO:] AT+CGPSRST=0 Module reset!",
          "[INFO:] Waitting for GPS NMEA output...", "[INFO:] GPS NMEA output pass!",
          "[FAIL:] [1 T]Cold Start TTFF test timeout!", "[FAIL:] Module: FAIL, 1 of 1 trials timed out"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Ports ports = StartSim({"--model", "RX10", row.fault, "--time-scale", "20", "--seed", "1"});
        const CliResult result = Ttff(PortOptions("RX10", ports), {"--start", "cold", "--limit", "1", "--trials", "1"});
        EXPECT_EQ(result.status, row.exitStatus);
        EXPECT_EQ(StatusOf(result), row.status) << ::testing::PrintToString(result.lines);
        EndCase();
    }
}

// A command line that cannot make a test is refused with status 2 and a
// message that says what is wrong, before the working directory's files
// are touched: Config.ini and log.txt stay byte for byte as they were.
TEST_F(CliTtffTest, WrongUsageExits2AndLeavesConfigIniAndLogTxtAlone)
{
    const fs::path dir = WorkDir().Path() / "bench";
    fs::create_directories(dir);
    const std::string config = "\xEF\xBB\xBF[Setting]\r\nFixTimeout=60\r\nDCOM1=3\r\nModel=0\r\n";
    const std::string log = "2012-1-5\r\n$GPGGA,1*00\r\n";
    WriteFileBytes(dir / "Config.ini", config);
    WriteFileBytes(dir / "log.txt", log);
    WriteFileBytes("stations.txt", "RX10 gps=X\n");
    struct Row {
        std::vector<std::string> args; // after the command and --workdir
        const char* message;
    };
    const std::vector<std::pair<std::string, Row>> rows = {
        {"ttff", {{"--model", "RX10", "--start", "hot"}, "ttff: the start type hot is offered for the RX30 only"}},
        {"ttff", {{"--gps", "a", "--main", "b", "--trials", "0"}, "ttff: --trials must be at least 1"}},
        {"ttff", {{"--gps", "a", "--main", "b", "--limit", "214748365"},
                  "ttff: --limit must be between 1 and 86400 seconds (a day)"}},
        {"ttff", {{"--model", "RX10", "--gps", "P"}, "ttff: the RX10 needs a Main port: give --main PORT"}},
        {"ttff", {{"--gps", ""}, "ttff: --gps must name a port"}},
        {"ttff", {{"--stations", "stations.txt"}, "line 1: the RX10 needs a main port (main=PORT)"}},
        {"ttff", {{"--trials", "many"}, "--trials"}},
        {"ttff", {{"--model", "RX40"}, "RX40"}},
        {"ttff", {{"--unknown"}, "--unknown"}},
        {"monitor", {{"--seconds", "nan"}, "monitor: --seconds must be a number of seconds above 0"}},
        {"monitor", {{"--seconds", "inf"}, "monitor: --seconds must be a number of seconds above 0"}},
        {"monitor", {{"--seconds", "9.3e9"}, "monitor: --seconds must be a number of seconds above 0"}},
        {"monitor", {{"--seconds", "0"}, "monitor: --seconds must be a number of seconds above 0"}},
        {"send", {{"--rf-type", "9", "AT"}, "send: --rf-type must be between 0 and 5"}},
        {"send", {{"--gps-baud", "0", "AT"}, "send: --gps-baud must be at least 1"}},
    };
    for (const auto& [command, row] : rows) {
        std::vector<std::string> args = {command, "--workdir", dir.string()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        int status = -1;
        {
            CliProcess cli(args, WorkDir().Path() / "out.txt", WorkDir().Path() / "err.txt");
            // It ends before opening anything; the bound is for a loaded machine.
            status = cli.Wait(60s);
        }
        EXPECT_EQ(status, 2);
        EXPECT_NE(ReadFileBytes("err.txt").find(row.message), std::string::npos) << ReadFileBytes("err.txt");
        EXPECT_EQ(ReadFileBytes(dir / "Config.ini"), config);
        EXPECT_EQ(ReadFileBytes(dir / "log.txt"), log);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << "nothing else made";
    }
}

TEST_F(CliTtffTest, SpecialFilesNamedOnTheCommandLineAreRefusedAtOnce)
{
    // A FIFO nobody writes would hang an open or a read for ever; a device
    // never ends.
    const fs::path fifo = WorkDir().Path() / "fifo.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } rows[] = {
        {{"report", fifo.string(), "--out", "x.json"}, 1, "a FIFO, not a regular file"},
        {{"replay", fifo.string()}, 1, "a FIFO, not a regular file"},
        {{"ttff", "--stations", fifo.string()}, 2, "a FIFO, not a regular file"},
        {{"ttff", "--stations", "/dev/zero"}, 2, "a device, not a regular file"},
        {{"ttff", "--gps", "a", "--main", "b", "--exchange-log", fifo.string()}, 2, "a FIFO, not a regular file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        int status = -1;
        {
            CliProcess cli(row.args, WorkDir().Path() / "out.txt", WorkDir().Path() / "err.txt");
            // It ends at once; the bound is for a loaded machine.
            status = cli.Wait(60s);
        }
        EXPECT_EQ(status, row.status);
        EXPECT_NE(ReadFileBytes("err.txt").find(row.message), std::string::npos) << ReadFileBytes("err.txt");
    }
}

// What the command line does not give comes from Config.ini (the window's
// model, ports, start type, trials and limit); what it gives is used for
// that run and never written back. A relative port path is the caller's,
// not --workdir's.
TEST_F(CliTtffTest, ARunTakesWhatConfigIniStoresAndWritesNothingBack)
{
    const Ports ports = StartSim({"--model", "RX20", "--time-scale", "20", "--seed", "1"});
    const fs::path dir = WorkDir().Path() / "bench";
    fs::create_directories(dir);
    const std::string config = "[Setting]\r\nTestTimes=2\r\nFixTimeout=30\r\nStarttype=0\r\nModel=1\r\n"
                               "DCOM1=4\r\nGpsComName=" + ports.at("gps") + "\r\n";
    WriteFileBytes(dir / "Config.ini", config);

    CliResult result = RunCli({"ttff", "--workdir", dir.string()}, WorkDir().Path() / "first.txt", 90s);
    EXPECT_EQ(result.status, 0) << ::testing::PrintToString(result.lines);
    auto records = TrialCsv::ReadFile((dir / "ttff.csv").string());
    ASSERT_EQ(records.size(), 2u) << "TestTimes=2";
    EXPECT_EQ(records[0].startType, "Warm Start") << "Starttype=0";
    EXPECT_EQ(records[0].model, "RX20");
    EXPECT_EQ(ReadFileBytes(dir / "Config.ini"), config);

    const std::string relative = fs::relative(ports.at("gps"), WorkDir().Path()).string();
    ASSERT_NE(relative.find('/'), std::string::npos) << relative;
    result = RunCli({"ttff", "--workdir", "bench", "--gps", relative, "--start", "cold", "--limit", "20",
                     "--trials", "1"},
                    WorkDir().Path() / "second.txt", 90s);
    EXPECT_EQ(result.status, 0) << ::testing::PrintToString(result.lines);
    records = TrialCsv::ReadFile((dir / "ttff.csv").string());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].startType, "Cold Start");
    EXPECT_EQ(ReadFileBytes(dir / "Config.ini"), config);
}

// A time limit of 0 (or one beyond a day) in Config.ini would book every
// trial as a timeout at once: the default of 45 s takes its place, said once.
TEST_F(CliTtffTest, ATimeLimitThatConfigIniCannotHoldGivesTheDefault)
{
    const Ports ports = StartSim({"--model", "RX20", "--time-scale", "20", "--seed", "1"});
    for (const char* stored : {"0", "86401"}) {
        SCOPED_TRACE(stored);
        WriteFileBytes(WorkDir().Path() / "Config.ini", std::string("[Setting]\r\nFixTimeout=") + stored + "\r\n");
        const CliResult result = Ttff(PortOptions("RX20", ports), {"--start", "cold", "--trials", "1"});
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(result.lines);
        const std::string told = std::string("[INFO] FixTimeout=") + stored +
                                 " in Config.ini is outside 1 to 86400 s; the default of 45 s is used";
        EXPECT_EQ(std::count(result.lines.begin(), result.lines.end(), told), 1)
            << ::testing::PrintToString(result.lines);
        const auto status = StatusOf(result);
        ASSERT_GE(status.size(), 3u);
        EXPECT_EQ(status.end()[-3].rfind("[PASS:] [1 T]TTFF  ", 0), 0u) << status.end()[-3];
    }
}

// Results that reach no file are lost when the station ends: the run is an
// error, and the exit status says so. A directory in a file's place is
// refused whoever runs the test (root writes into read-only folders).
TEST_F(CliTtffTest, LostResultsEndTheRunInErrorAndMonitorFails)
{
    const Ports ports = StartSim({"--model", "RX20", "--time-scale", "20", "--seed", "1"});
    const struct {
        const char* lost;
        std::vector<std::string> extra;
        std::string told; // a status line, or what the standard output holds
    } rows[] = {
        {"ttff.csv", {}, "[FAIL:] Module: ERROR, ttff.csv could not be written"},
        {"log.txt", {}, "[FAIL:] Module: ERROR, log.txt could not be written"},
        {"report.json", {"--report", (WorkDir().Path() / "report.json").string()}, "[PASS:] Module: PASS"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lost);
        fs::remove_all(WorkDir().Path() / row.lost);
        fs::create_directory(WorkDir().Path() / row.lost);
        std::vector<std::string> test = {"--start", "cold", "--limit", "30", "--trials", "1"};
        test.insert(test.end(), row.extra.begin(), row.extra.end());
        const CliResult result = Ttff(PortOptions("RX20", ports), test);
        EXPECT_EQ(result.status, 3) << ::testing::PrintToString(result.lines);
        EXPECT_NE(std::find(result.lines.begin(), result.lines.end(), row.told), result.lines.end())
            << ::testing::PrintToString(result.lines);
        fs::remove(WorkDir().Path() / row.lost);
    }

    fs::remove_all(WorkDir().Path() / "log.txt");
    fs::create_directory(WorkDir().Path() / "log.txt");
    std::vector<std::string> monitor = PortOptions("RX20", ports);
    monitor.insert(monitor.begin(), "monitor");
    monitor.insert(monitor.end(), {"--seconds", "1"});
    const CliResult result = RunCli(monitor, WorkDir().Path() / "monitor.txt", 60s);
    EXPECT_EQ(result.status, 1) << ::testing::PrintToString(result.lines);
}

// What an operator meets: the help (and the man page made from it) lists
// each subcommand's options; a rate of -1 in Config.ini is named as -1; a
// thread that cannot be started under a memory limit is named.
TEST_F(CliTtffTest, SmallThingsAnOperatorMeets)
{
    const CliResult help = RunCli({"--help-all"}, WorkDir().Path() / "help.txt", 30s);
    EXPECT_EQ(help.status, 0);
    std::string text;
    for (const auto& line : help.lines)
        text += line + "\n";
    for (const char* option : {"--limit", "--pass-ttff", "--seconds", "--figure", "--stations"})
        EXPECT_NE(text.find(option), std::string::npos) << option << "\n" << text;

    const Ports ports = StartSim({"--model", "RX20", "--time-scale", "20", "--seed", "1"});
    WriteFileBytes(WorkDir().Path() / "Config.ini", "[Setting]\r\nLBaudrate=-1\r\n");
    const CliResult rate = Ttff({"--workdir", WorkDir().Path().string(), "--model", "RX20", "--gps", ports.at("gps")},
                                {"--trials", "1"});
    EXPECT_EQ(rate.status, 3);
    const std::string told = "[INFO] " + ports.at("gps") + ": unsupported baud rate -1";
    EXPECT_NE(std::find(rate.lines.begin(), rate.lines.end(), told), rate.lines.end())
        << ::testing::PrintToString(rate.lines);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit leaves a thread";
#else
    // Each thread's stack is as large as the stack limit: with 1 GiB of it
    // and 512 MiB of address space, the program runs and no thread starts.
    const ProgramRun limited = RunProgram("prlimit", {"prlimit", "--as=536870912", "--stack=1073741824", VANTREL_CLI_PATH,
                                                      "ttff", "--workdir", WorkDir().Path().string(), "--model", "RX20",
                                                      "--gps", ports.at("gps"), "--trials", "1"});
    EXPECT_EQ(limited.status, 1) << limited.output;
    EXPECT_NE(limited.output.find("vantrel-cli: cannot start the thread that watches for signals: "), std::string::npos)
        << limited.output;
#endif
}

} // namespace
} // namespace vantrel::e2e
