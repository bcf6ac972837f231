// The device-map file that virtual-port tools write and port discovery reads.

#include "serial/DeviceMap.h"
#include "serial/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(DeviceMap, DefaultPathComesFromEnvironment)
{
    struct Case {
        const char* name;
        const char* value;  // nullptr: variable not set
        std::string path;
    };
    const Case cases[] = {
        {"unset", nullptr, "/tmp/vantrel-devicemap"},
        {"empty", "", "/tmp/vantrel-devicemap"},
        {"set", "/run/user/1000/devicemap", "/run/user/1000/devicemap"},
    };
    const char* saved = std::getenv("VANTREL_DEVICEMAP");
    const std::string savedValue = saved != nullptr ? saved : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value != nullptr)
            setenv("VANTREL_DEVICEMAP", c.value, 1);
        else
            unsetenv("VANTREL_DEVICEMAP");
        EXPECT_EQ(DeviceMap::DefaultPath(), c.path);
    }
    if (saved != nullptr)
        setenv("VANTREL_DEVICEMAP", savedValue.c_str(), 1);
    else
        unsetenv("VANTREL_DEVICEMAP");
}

TEST(DeviceMap, AddAppendsAndRemoveTakesOutExactlyThoseLines)
{
    TempDir dir;
    const std::string path = dir.WriteFile("devicemap", {"# pairs of the simulator", "\\Device\\Serial0=ttyS0"});
    DeviceMap map(path);
    const std::vector<DeviceEntry> pair{{"\\Device\\com0com10", "/dev/pts/3"}, {"\\Device\\com0com20", "/dev/pts/4"}};
    ASSERT_TRUE(map.Add(pair));
    ASSERT_TRUE(map.Add({{"\\Device\\com0com10", "/dev/pts/3"}}));
    EXPECT_EQ(map.Read(), (std::vector<DeviceEntry>{{"\\Device\\Serial0", "ttyS0"}, pair[0], pair[1], pair[0]}));

    ASSERT_TRUE(map.Remove(pair));
    EXPECT_EQ(dir.ReadFile("devicemap"), "# pairs of the simulator\n\\Device\\Serial0=ttyS0\n\\Device\\com0com10=/dev/pts/3\n");
    ASSERT_TRUE(map.Remove({{"\\Device\\com0com10", "/dev/pts/3"}, {"\\Device\\VCP9", "absent"}}));
    EXPECT_EQ(dir.ReadFile("devicemap"), "# pairs of the simulator\n\\Device\\Serial0=ttyS0\n");
}

TEST(DeviceMap, MissingFileReadsEmptyAndIsCreatedByAdd)
{
    TempDir dir;
    DeviceMap map(dir.Path() + "/devicemap");
    EXPECT_TRUE(map.Read().empty());
    EXPECT_TRUE(map.Remove({{"\\Device\\com0com10", "/tmp/a"}}));
    ASSERT_TRUE(map.Add({{"\\Device\\com0com10", "/tmp/a"}}));
    EXPECT_EQ(dir.ReadFile("devicemap"), "\\Device\\com0com10=/tmp/a\n");
}

// An entry that would not read back as itself could add or hide other entries.
TEST(DeviceMap, AddRefusesEntriesThatWouldNotReadBack)
{
    struct Case {
        const char* name;
        DeviceEntry entry;
    };
    const Case cases[] = {
        {"empty device name", {"", "/tmp/a"}},
        {"'=' in device name", {"\\Device\\a=b", "/tmp/a"}},
        {"device name read as a comment", {"#\\Device\\com0com10", "/tmp/a"}},
        {"line break in device name", {"\\Device\\a\n\\Device\\com0com10", "/tmp/a"}},
        {"line break in port name", {"\\Device\\a", "/tmp/a\n\\Device\\com0com10=/tmp/b"}},
        {"blank at the end of the port name", {"\\Device\\a", "/tmp/a "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        DeviceMap map(dir.Path() + "/devicemap");
        EXPECT_FALSE(map.Add({{"\\Device\\good", "/tmp/good"}, c.entry}));
        EXPECT_TRUE(map.Read().empty()) << "nothing of a refused call is written";
    }
}

// The default file lives in a directory every user can write to: a link planted there must
// not make a tool append to another file.
TEST(DeviceMap, WritersDoNotFollowSymbolicLinks)
{
    TempDir dir;
    const std::string target = dir.WriteFile("target", {"keep"});
    const std::string link = dir.Path() + "/devicemap";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    DeviceMap map(link);
    EXPECT_FALSE(map.Add({{"\\Device\\com0com10", "/tmp/a"}}));
    EXPECT_FALSE(map.Remove({{"\\Device\\com0com10", "/tmp/a"}}));
    EXPECT_EQ(dir.ReadFile("target"), "keep\n");
}

TEST(DeviceMap, ProcessesAddingAndRemovingAtOnceLoseNothing)
{
    TempDir dir;
    const std::string path = dir.Path() + "/devicemap";
    constexpr int kProcesses = 4;
    constexpr int kEntries = 50;
    const auto entry = [](int process, int i) {
        return DeviceEntry{"\\Device\\com0com" + std::to_string(process * 100 + i), "/dev/pts/" + std::to_string(i)};
    };
    std::vector<pid_t> children;
    for (int process = 0; process < kProcesses; ++process) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DeviceMap map(path);
            bool ok = true;
            for (int i = 0; i < kEntries; ++i)
                ok = map.Add({entry(process, i)}) && ok;
            for (int i = 0; i < kEntries; i += 2)
                ok = map.Remove({entry(process, i)}) && ok;
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<DeviceEntry> entries = DeviceMap(path).Read();
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(kProcesses * kEntries / 2));
    for (int process = 0; process < kProcesses; ++process) {
        for (int i = 1; i < kEntries; i += 2)
            EXPECT_EQ(std::count(entries.begin(), entries.end(), entry(process, i)), 1) << process << "/" << i;
    }
}

}  // namespace
