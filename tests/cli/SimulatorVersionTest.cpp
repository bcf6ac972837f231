// The simulator version of a port, from the device-map entry of the
// simulated module that serves it; none for every other port.
#include "SimulatorVersion.h"
#include "tests/support/FileContents.h"
#include "tests/support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using vantrel::DeviceEntry;
using vantrel::ScopedWorkDir;
using vantrel::SimulatorVersion;
using vantrel::WriteFileBytes;

namespace {

TEST(SimulatorVersionTest, APortOfASimulatedModuleHasItsVersion)
{
    // A file stands for the module's pseudo-terminal; the link is what a
    // simulator started with --dir names it by.
    const ScopedWorkDir dir;
    const std::filesystem::path terminal = dir.Path() / "pts-5";
    WriteFileBytes(terminal, "");
    std::filesystem::create_symlink(terminal, dir.Path() / "rx10-gps");
    const std::vector<DeviceEntry> entries = {
        {"\\Device\\com0com10", (dir.Path() / "pair-a").string()},
        {"/vantrel-sim/3.1.4/1234/main", "/dev/null"},
        {"/vantrel-sim/3.1.4/1234/gps", terminal.string()},
        {"/sim/99/gps", "/dev/zero"},
        {"/vantrel-sim//99/gps", "/dev/full"},
    };
    struct Row {
        const char* name;
        std::string port;
        std::string version;
    };
    const std::vector<Row> rows = {
        {"the port as listed", terminal.string(), "3.1.4"},
        {"a link to it", (dir.Path() / "rx10-gps").string(), "3.1.4"},
        {"a name without a slash is under /dev", "null", "3.1.4"},
        {"a null-modem pair end", (dir.Path() / "pair-a").string(), ""},
        {"a device name of another program", "/dev/zero", ""},
        {"a device name without a version", "/dev/full", ""},
        {"a port not in the map", "/dev/tty", ""},
        {"no port", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SimulatorVersion::FromEntries(entries, row.port), row.version);
    }
}

} // namespace
