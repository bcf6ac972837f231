// vantrel-cli ports: the three lists as the station would offer them, read from the
// machine's ttys and the device map named by VANTREL_DEVICEMAP.

#include "serial/FakeSysfs.h"
#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"
#include "support/CliRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <sys/stat.h>

using vantrel::Process;
using vantrel::ProgramRun;
using vantrel::RunCli;
using vantrel::TemporaryDirectory;
using vantrel::WriteFileLines;

namespace {

// The CLI with the device map of the test.
ProgramRun RunWithMap(const std::string& mapPath, const std::vector<std::string>& arguments)
{
    Process::Options options;
    options.environment["VANTREL_DEVICEMAP"] = mapPath;
    return RunCli(arguments, options);
}

bool Contains(const nlohmann::json& list, const std::string& port)
{
    return std::find(list.begin(), list.end(), port) != list.end();
}

class CliPorts : public testing::Test {
protected:
    const TemporaryDirectory m_dir{"vantrel-test"};
    std::string m_map = WriteFileLines(
        m_dir / "devicemap", {"\\Device\\Serial0=ttyS0", "\\Device\\com0com10=/tmp/a", "\\Device\\com0com20=/tmp/b"});
};

TEST_F(CliPorts, JsonHoldsTheThreeLists)
{
    const ProgramRun run = RunWithMap(m_map, {"ports", "--json"});
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json lists = nlohmann::json::parse(run.output);
    for (const char* key : {"com", "virtual_gps", "virtual_pair"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(lists.contains(key));
        ASSERT_TRUE(lists[key].is_array());
        EXPECT_TRUE(std::all_of(lists[key].begin(), lists[key].end(), [](const auto& p) { return p.is_string(); }));
    }
    EXPECT_TRUE(Contains(lists["com"], "ttyS0"));
    EXPECT_EQ(lists["virtual_gps"], nlohmann::json::array({"/tmp/b"}));
    EXPECT_EQ(lists["virtual_pair"], nlohmann::json::array({"/tmp/a"}));
    EXPECT_FALSE(Contains(lists["com"], "/tmp/a") || Contains(lists["com"], "/tmp/b"));
}

TEST_F(CliPorts, TextListsEachPortUnderItsHeading)
{
    const ProgramRun run = RunWithMap(m_map, {"ports"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::size_t gps = run.output.find("Virtual GPS ports:\n  /tmp/b\n");
    const std::size_t pair = run.output.find("Virtual PAIR ports:\n  /tmp/a\n");
    EXPECT_EQ(run.output.rfind("COM ports:\n", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("  ttyS0\n"), std::string::npos);
    EXPECT_NE(gps, std::string::npos) << run.output;
    EXPECT_NE(pair, std::string::npos) << run.output;
}

TEST_F(CliPorts, MissingSubcommandFails)
{
    EXPECT_NE(RunWithMap(m_map, {}).status, 0);
    EXPECT_NE(RunWithMap(m_map, {"ports", "--no-such-option"}).status, 0);
}

// Identical adapters told apart by the fields of their descriptions, in natural name order.
TEST_F(CliPorts, RealPortsCarryWhatSysfsTells)
{
    const FakeSysfs sys(m_dir.Path());
    const auto fromSys = [&](std::vector<std::string> words) {
        words.insert(words.end(), {"--tty-root", sys.TtyRoot(), "--by-id", sys.ByIdDir()});
        return RunWithMap(m_map, words);
    };
    const ProgramRun json = fromSys({"ports", "--json"});
    ASSERT_EQ(json.status, 0) << json.output;
    const nlohmann::json lists = nlohmann::json::parse(json.output);
    EXPECT_EQ(lists["com"], nlohmann::json::array({"ttyACM0", "ttyS0", "ttyUSB0", "ttyUSB2", "ttyUSB10", "ttyS0"}));
    const nlohmann::json expected = {
        {"description", "FT232R USB UART"}, {"vid_pid", "0403:6001"},  {"manufacturer", "FTDI"},
        {"product", "FT232R USB UART"},     {"serial_number", "Z9Y8X7"}, {"location", "1-1.4:1.0"},
        {"by_id", sys.ByIdDir() + "/usb-FTDI_FT232R_USB_UART_Z9Y8X7-if00-port0"},
    };
    EXPECT_EQ(lists["details"]["ttyUSB10"], expected);
    EXPECT_EQ(lists["details"]["ttyUSB0"]["serial_number"], "A1B2C3");
    EXPECT_FALSE(lists["details"].contains("ttyS0")) << "nothing is known about an on-board UART";
    EXPECT_FALSE(lists.contains("device_map_error"));

    const ProgramRun text = fromSys({"ports"});
    ASSERT_EQ(text.status, 0) << text.output;
    EXPECT_NE(text.output.find("  ttyUSB10  FT232R USB UART  by FTDI  USB VID:PID=0403:6001  SER=Z9Y8X7  "
                               "LOCATION=1-1.4:1.0  " + expected["by_id"].get<std::string>() + "\n"),
              std::string::npos)
        << text.output;
    EXPECT_LT(text.output.find("  ttyUSB2  "), text.output.find("  ttyUSB10  "));
}

// A FIFO planted at the map's path would block a plain open for a writer that never comes.
TEST_F(CliPorts, FifoAsDeviceMapFailsAtOnceWithAMessage)
{
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"ports"}, {"ports", "--json"}}) {
        SCOPED_TRACE(arguments.back());
        // RunCli waits for the program within its bound; a hang fails with status -1.
        const ProgramRun run = RunWithMap(fifo, arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("device map " + fifo + ": not a regular file"), std::string::npos) << run.output;
    }
}

}  // namespace
