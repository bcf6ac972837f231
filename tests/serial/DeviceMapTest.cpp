// The device-map file that virtual-port tools write and port discovery reads.

#include "serial/posix/DeviceMap.h"
#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using vantrel::DeviceEntry;
using vantrel::DeviceMap;
using vantrel::DeviceMapContent;
using vantrel::ReadFileBytes;
using vantrel::TemporaryDirectory;
using vantrel::WriteFileLines;

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied into a string before the variable changes, because setenv and
        // unsetenv may invalidate the pointer that getenv returned.
        const char* saved = std::getenv(name);
        if (saved != nullptr)
            m_saved = saved;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // A variable that was not set before is unset again instead of being left with some value.
        if (m_saved)
            setenv(m_name, m_saved->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // A copy would restore the variable a second time, at the end of its own scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // The pointer is kept, not the text, so the name must outlive the object; the tests pass
    // string literals.
    const char* m_name;
    std::optional<std::string> m_saved;
};

// The comment line Add puts before its entries, naming the process that wrote them. It uses the
// caller's own pid, so it fits only entries added by this same process: pid 4711 gives "# pid
// 4711".
std::string PidMark()
{
    return "# pid " + std::to_string(getpid()) + "\n";
}

TEST(DeviceMap, DefaultPathIsPrivateUnlessTheEnvironmentNamesOne)
{
    struct Case {
        const char* name;
        const char* map;      // VANTREL_DEVICEMAP, nullptr: not set
        const char* runtime;  // XDG_RUNTIME_DIR, nullptr: not set
        std::string path;
    };
    // The fallback carries the effective user id, so users do not share a folder: id 1000 gives
    // /tmp/vantrel-1000/devicemap.
    const std::string perUser = "/tmp/vantrel-" + std::to_string(geteuid()) + "/devicemap";
    // A runtime folder gets /vantrel/devicemap appended, while VANTREL_DEVICEMAP is taken as the
    // complete path.
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, perUser},
        {"empty", "", "", perUser},
        {"a relative runtime folder is not used", nullptr, "run/user", perUser},
        {"runtime folder", nullptr, "/run/user/1000", "/run/user/1000/vantrel/devicemap"},
        {"the map's own variable wins", "/srv/devicemap", "/run/user/1000", "/srv/devicemap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set in every round, to a value or to nothing, so neither the caller's
        // environment nor the round before can decide the result.
        const ScopedEnv map("VANTREL_DEVICEMAP", c.map);
        const ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(DeviceMap::DefaultPath(), c.path);
    }
}

// The private folder is made 0700 by the first writer; one that another user could enter,
// or that is no folder, is refused by writers and readers alike.
TEST(DeviceMap, PrivateFolderIsMadeClosedAndRefusedWhenOpen)
{
    const TemporaryDirectory dir{"vantrel-test"};
    // This must come before PrivatePath, which takes the runtime folder from the environment.
    const ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().c_str());
    const std::string folder = (dir / "vantrel").string();
    DeviceMap map(DeviceMap::PrivatePath());
    // Reading comes before the first Add, while the folder does not exist yet; afterwards this
    // state could no longer be seen.
    EXPECT_EQ(map.ReadChecked().error, "") << "a missing folder is an empty map";
    ASSERT_TRUE(map.Add({{"\\Device\\com0com10", "/tmp/a"}})) << map.Error();
    struct stat status {};
    ASSERT_EQ(lstat(folder.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(map.Read().size(), 1u);

    // The same map object has just written successfully, so a refusal now shows that the folder is
    // checked again on later calls.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_FALSE(map.Add({{"\\Device\\com0com11", "/tmp/b"}}));
    EXPECT_NE(map.Error().find("open to other users"), std::string::npos) << map.Error();
    // The entry added before is still in the file, but it is withheld because of the folder, and
    // the error names that folder.
    const DeviceMapContent read = map.ReadChecked();
    EXPECT_TRUE(read.entries.empty());
    EXPECT_NE(read.error.find(folder), std::string::npos) << read.error;

    // A regular file takes the folder's name, which covers the case where the path exists but has
    // the wrong type.
    std::filesystem::remove_all(folder);
    WriteFileLines(dir / "vantrel", {"not a folder"});
    EXPECT_FALSE(map.Add({{"\\Device\\com0com11", "/tmp/b"}}));
    EXPECT_NE(map.ReadChecked().error.find("not a folder"), std::string::npos);
}

// Files of other users cannot be made without root: the decisions are checked on the status
// the map reads with fstat and lstat.
TEST(DeviceMap, TrustsOnlyTheUsersOwnRegularFileInAClosedFolder)
{
    // The user is an argument of both checks, so a fixed id works whoever runs the test, root
    // included.
    const uid_t me = 1000;
    const auto status = [](mode_t mode, uid_t owner) {
        struct stat s {};
        s.st_mode = mode;
        s.st_uid = owner;
        return s;
    };
    // Every status goes through both checks, so each row also shows what the check for the other
    // type says.
    struct Case {
        const char* name;
        struct stat status;
        std::string file;    // FileDistrust
        std::string folder;  // FolderDistrust
    };
    // The type is judged before the owner: another user's folder is "not a regular file" to
    // FileDistrust, not a file of another user. A file may be readable by everyone (0644) but not
    // writable by everyone (0666). For a folder a single bit for group or others is enough, as the
    // 4 in 0740 and the 1 in 0701 show.
    const Case cases[] = {
        {"own file 0644", status(S_IFREG | 0644, me), "", "not a folder"},
        {"file of another user", status(S_IFREG | 0600, 0), "belongs to another user", "not a folder"},
        {"file every user may write", status(S_IFREG | 0666, me), "writable by every user", "not a folder"},
        {"FIFO", status(S_IFIFO | 0600, me), "not a regular file", "not a folder"},
        {"own folder 0700", status(S_IFDIR | 0700, me), "not a regular file", ""},
        {"folder of another user", status(S_IFDIR | 0700, 0), "not a regular file", "belongs to another user"},
        {"folder the group may read", status(S_IFDIR | 0740, me), "not a regular file", "open to other users"},
        {"folder others may enter", status(S_IFDIR | 0701, me), "not a regular file", "open to other users"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeviceMap::FileDistrust(c.status, me), c.file);
        EXPECT_EQ(DeviceMap::FolderDistrust(c.status, me), c.folder);
    }
}

TEST(DeviceMap, AddAppendsAndRemoveTakesOutExactlyThoseLines)
{
    const TemporaryDirectory dir{"vantrel-test"};
    const std::string path = WriteFileLines(dir / "devicemap", {"# pairs of the simulator", "\\Device\\Serial0=ttyS0"});
    DeviceMap map(path);
    const std::vector<DeviceEntry> pair{{"\\Device\\com0com10", "/dev/pts/3"}, {"\\Device\\com0com20", "/dev/pts/4"}};
    ASSERT_TRUE(map.Add(pair));
    // The same entry is added a second time on purpose. Add does not merge duplicates, so Read
    // returns four entries in file order.
    ASSERT_TRUE(map.Add({{"\\Device\\com0com10", "/dev/pts/3"}}));
    EXPECT_EQ(map.Read(), (std::vector<DeviceEntry>{{"\\Device\\Serial0", "ttyS0"}, pair[0], pair[1], pair[0]}));

    // One call takes out one copy for each entry given: of the two com0com10 lines one stays,
    // together with a pid mark before it.
    ASSERT_TRUE(map.Remove(pair));
    EXPECT_EQ(ReadFileBytes(dir / "devicemap"),
              "# pairs of the simulator\n\\Device\\Serial0=ttyS0\n" + PidMark() + "\\Device\\com0com10=/dev/pts/3\n");
    // An entry that is not in the file is no failure. With the last marked entry its mark goes as
    // well, while the comment and the entry written by hand stay.
    ASSERT_TRUE(map.Remove({{"\\Device\\com0com10", "/dev/pts/3"}, {"\\Device\\VCP9", "absent"}}));
    EXPECT_EQ(ReadFileBytes(dir / "devicemap"), "# pairs of the simulator\n\\Device\\Serial0=ttyS0\n");
}

TEST(DeviceMap, MissingFileReadsEmptyAndIsCreatedByAdd)
{
    const TemporaryDirectory dir{"vantrel-test"};
    DeviceMap map((dir / "devicemap").string());
    EXPECT_TRUE(map.Read().empty());
    // There is nothing to take out of a missing file, so Remove reports success.
    EXPECT_TRUE(map.Remove({{"\\Device\\com0com10", "/tmp/a"}}));
    ASSERT_TRUE(map.Add({{"\\Device\\com0com10", "/tmp/a"}}));
    EXPECT_EQ(ReadFileBytes(dir / "devicemap"), PidMark() + "\\Device\\com0com10=/tmp/a\n");
}

// An entry that would not read back as itself could add or hide other entries.
TEST(DeviceMap, AddRefusesEntriesThatWouldNotReadBack)
{
    struct Case {
        const char* name;
        DeviceEntry entry;
    };
    // Each entry would change its meaning as a line of text. With '=' in the device name,
    // "\Device\a=b=/tmp/a" no longer shows where the name ends. With a line break in the port, one
    // entry becomes two lines, the second of them "\Device\com0com10=/tmp/b".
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
        // A new folder for each case means that an entry found afterwards can only come from this
        // call.
        const TemporaryDirectory dir{"vantrel-test"};
        DeviceMap map((dir / "devicemap").string());
        // The good entry stands first, so a writer that checked entries one by one while writing
        // would leave it behind.
        EXPECT_FALSE(map.Add({{"\\Device\\good", "/tmp/good"}, c.entry}));
        EXPECT_TRUE(map.Read().empty()) << "nothing of a refused call is written";
    }
}

// A link planted at the path must not make a tool read or write another file.
TEST(DeviceMap, SymbolicLinksAreNotFollowed)
{
    const TemporaryDirectory dir{"vantrel-test"};
    const std::string target = WriteFileLines(dir / "target", {"\\Device\\com0com10=/tmp/planted"});
    const std::string link = (dir / "devicemap").string();
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    DeviceMap map(link);
    EXPECT_FALSE(map.Add({{"\\Device\\com0com10", "/tmp/a"}}));
    EXPECT_NE(map.Error().find("symbolic link"), std::string::npos) << map.Error();
    // The target really holds this entry, and Remove reports success for absent ones, so false can
    // only mean that the link was refused.
    EXPECT_FALSE(map.Remove({{"\\Device\\com0com10", "/tmp/planted"}}));
    const DeviceMapContent read = map.ReadChecked();
    EXPECT_TRUE(read.entries.empty());
    EXPECT_NE(read.error.find(link), std::string::npos) << read.error;
    // The unchanged bytes show that neither Add nor Remove reached the target through the link.
    EXPECT_EQ(ReadFileBytes(dir / "target"), "\\Device\\com0com10=/tmp/planted\n");
}

// A FIFO would block an ordinary open until a writer came; a device or folder is no map.
// Each is refused at once, by readers and writers, with an error that says why.
TEST(DeviceMap, SpecialFilesAreRefusedAtOnce)
{
    const TemporaryDirectory dir{"vantrel-test"};
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory((dir / "folder").string());
    // The three paths stand for three file types: a FIFO, a folder and a character device.
    for (const std::string& path : {fifo, (dir / "folder").string(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        DeviceMap map(path);
        const DeviceMapContent read = map.ReadChecked();
        EXPECT_TRUE(read.entries.empty());
        EXPECT_NE(read.error.find(path), std::string::npos) << read.error;
        EXPECT_FALSE(map.Add({{"\\Device\\com0com10", "/tmp/a"}}));
        EXPECT_FALSE(map.Error().empty());
    }
}

TEST(DeviceMap, LargeFilesAndLinesAreRefused)
{
    const TemporaryDirectory dir{"vantrel-test"};
    // The prefix has 13 bytes, so with 4096 more the line has 4109 and is over the limit by its
    // port name alone.
    const std::string longLine = "\\Device\\VCP1=" + std::string(DeviceMap::kMaxLineBytes, 'x');
    const DeviceMapContent withLongLine =
        DeviceMap(WriteFileLines(dir / "lines", {"\\Device\\VCP0=COM1", longLine, "\\Device\\VCP2=COM2"})).ReadChecked();
    // A line that is too long costs only itself: the entries before and after it are still read,
    // and the error counts what was skipped.
    EXPECT_EQ(withLongLine.entries, (std::vector<DeviceEntry>{{"\\Device\\VCP0", "COM1"}, {"\\Device\\VCP2", "COM2"}}));
    EXPECT_NE(withLongLine.error.find("1 line(s) longer than 4096 bytes"), std::string::npos) << withLongLine.error;

    // Sixteen bytes a line: one line more than 1 MiB holds.
    std::vector<std::string> many(DeviceMap::kMaxFileBytes / 16 + 1, "\\Device\\VCP=COM");
    // 1 MiB is 65536 lines of 16 bytes, line break included; the 65537th makes the file 1048592
    // bytes long.
    DeviceMap large(WriteFileLines(dir / "large", many));
    const DeviceMapContent read = large.ReadChecked();
    // Unlike a long line, a file that is too large yields no entries, not even those within the
    // limit.
    EXPECT_TRUE(read.entries.empty());
    EXPECT_NE(read.error.find("larger than 1 MiB"), std::string::npos) << read.error;
    EXPECT_FALSE(large.Add({{"\\Device\\com0com10", "/tmp/a"}}));
    // The limit holds for writing as well: this entry would make a line of 4109 bytes.
    EXPECT_FALSE(DeviceMap((dir / "lines").string()).Add({{"\\Device\\VCP3", std::string(DeviceMap::kMaxLineBytes, 'y')}}));
}

// A writer killed before it could remove its entries leaves them behind; they name ports
// that are gone, or that a stranger's process may have taken over.
TEST(DeviceMap, EntriesOfEndedWritersAreNeitherListedNorKept)
{
    const TemporaryDirectory dir{"vantrel-test"};
    const std::string path = (dir / "devicemap").string();
    // A real child process writes the first entry, so that its mark names a pid that has truly
    // ended. The child leaves with _exit, which skips destructors and exit handlers; otherwise it
    // could remove the folder the parent still uses.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(DeviceMap(path).Add({{"\\Device\\com0com10", "/tmp/dead"}}) ? 0 : 1);
    int status = 0;
    // An ended child keeps its pid until it is waited for, so the writer counts as gone only after
    // this call.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string deadPid = std::to_string(child);
    {
        // The appended lines cover both ways of naming a writer: a pid mark before the entry and a
        // pid inside the device name. The ended pid appears in each form, and the running test's
        // own pid in one name.
        std::ofstream file(path, std::ios::app);
        file << "# written by hand\n\\Device\\Serial0=ttyS0\n"
             << "/vantrel-sim/1.0/" << deadPid << "/gps=/tmp/old-sim\n"
             << "/vantrel-sim/1.0/" << getpid() << "/gps=/tmp/live-sim\n"
             << "# pid " << deadPid << "\n# a comment between mark and entry\n\\Device\\VCP0=COM3\n";
    }
    DeviceMap map(path);
    // A mark reaches only the entries directly after it. Serial0 and VCP0 both come later than a
    // mark of the ended child, but a comment line stands between, so they count as written by hand
    // and stay.
    const std::vector<DeviceEntry> live{{"\\Device\\Serial0", "ttyS0"},
                                        {"/vantrel-sim/1.0/" + std::to_string(getpid()) + "/gps", "/tmp/live-sim"},
                                        {"\\Device\\VCP0", "COM3"}};
    EXPECT_EQ(map.Read(), live);

    // Read merely leaves the ended writers' entries out; Add also takes them out of the file,
    // which the text shows.
    ASSERT_TRUE(map.Add({{"\\Device\\com0com20", "/tmp/new"}}));
    const std::string text = ReadFileBytes(dir / "devicemap");
    EXPECT_EQ(text.find("/tmp/dead"), std::string::npos) << text;
    EXPECT_EQ(text.find("/tmp/old-sim"), std::string::npos) << text;
    // This looks for the mark directly followed by an entry. The second mark, followed by a
    // comment, is not covered by the search.
    EXPECT_EQ(text.find("# pid " + deadPid + "\n\\"), std::string::npos) << text;
    EXPECT_NE(text.find("# written by hand\n"), std::string::npos) << text;
    EXPECT_EQ(map.Read().size(), live.size() + 1);
}

TEST(DeviceMap, ProcessesAddingAndRemovingAtOnceLoseNothing)
{
    const TemporaryDirectory dir{"vantrel-test"};
    const std::string path = (dir / "devicemap").string();
    constexpr int kProcesses = 4;
    constexpr int kEntries = 50;
    // The factor 100 is larger than the 50 entries of a process, so no two device names collide:
    // process 2 with entry 7 gives com0com207. Port names do repeat between processes.
    const auto entry = [](int process, int i) {
        return DeviceEntry{"\\Device\\com0com" + std::to_string(process * 100 + i), "/dev/pts/" + std::to_string(i)};
    };
    // The writers stay alive until the map has been read: entries of ended writers are not listed.
    int done[2];
    int release[2];
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(release), 0);
    std::vector<pid_t> children;
    for (int process = 0; process < kProcesses; ++process) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A read on a pipe ends only when every write end is closed. A child that kept its own
            // copy would wait for itself forever.
            close(release[1]);
            DeviceMap map(path);
            // The calls below stand to the left of "&& ok", so they still run after an earlier
            // failure and the flag keeps that failure.
            bool ok = true;
            for (int i = 0; i < kEntries; ++i)
                ok = map.Add({entry(process, i)}) && ok;
            // The even entries are removed while other processes still add or remove, so 25 of the
            // 50 should remain for each process.
            for (int i = 0; i < kEntries; i += 2)
                ok = map.Remove({entry(process, i)}) && ok;
            const char result = ok ? '1' : '0';
            char ignored = 0;
            // The result byte tells the parent that the work is done, then the read holds the
            // process alive. It returns 0 when the parent closes its end, which counts as success.
            _exit(write(done[1], &result, 1) == 1 && read(release[0], &ignored, 1) >= 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    close(done[1]);
    close(release[0]);
    // One byte comes from each child, in whatever order they finish, so after four reads no child
    // is still changing the file.
    for (int process = 0; process < kProcesses; ++process) {
        char result = 0;
        ASSERT_EQ(read(done[0], &result, 1), 1);
        EXPECT_EQ(result, '1');
    }
    // The map must be read before release is closed; after that the children end and their entries
    // would no longer be listed.
    const std::vector<DeviceEntry> entries = DeviceMap(path).Read();
    // Closing the last write end wakes all waiting children at once, without a byte for each.
    close(release[1]);
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    close(done[0]);
    // 4 processes with 50 entries each, half of them removed, leave 100.
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(kProcesses * kEntries / 2));
    // The odd entries must each be there exactly once. Together with the total this also rules out
    // leftovers of the even ones.
    for (int process = 0; process < kProcesses; ++process) {
        for (int i = 1; i < kEntries; i += 2)
            EXPECT_EQ(std::count(entries.begin(), entries.end(), entry(process, i)), 1) << process << "/" << i;
    }
}

}  // namespace
