// vantrel-cli ports: the three lists as the station would offer them, read from the
// machine's ttys and the device map named by VANTREL_DEVICEMAP.

#include "serial/TempDir.h"
#include "support/CliRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace {

// The CLI with the device map of the test.
CliRun RunWithMap(const std::string& mapPath, const std::string& arguments)
{
    return RunCli(arguments, "VANTREL_DEVICEMAP='" + mapPath + "'");
}

bool Contains(const nlohmann::json& list, const std::string& port)
{
    return std::find(list.begin(), list.end(), port) != list.end();
}

class CliPorts : public testing::Test {
protected:
    TempDir m_dir;
    std::string m_map = m_dir.WriteFile(
        "devicemap", {"\\Device\\Serial0=ttyS0", "\\Device\\com0com10=/tmp/a", "\\Device\\com0com20=/tmp/b"});
};

TEST_F(CliPorts, JsonHoldsTheThreeLists)
{
    const CliRun run = RunWithMap(m_map, "ports --json");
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
    const CliRun run = RunWithMap(m_map, "ports");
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
    EXPECT_NE(RunWithMap(m_map, "").status, 0);
    EXPECT_NE(RunWithMap(m_map, "ports --no-such-option").status, 0);
}

}  // namespace
