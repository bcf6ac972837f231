// What Linux adds: permissions kept, symbolic links kept, files the user
// may not write, a write cut short, special files at the name.
#include "settings/PrivateProfileTest.h"

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using vantrel::EntryNames;
using vantrel::PrivateProfile;
using vantrel::ReadFileBytes;
using vantrel::WriteFileBytes;

namespace {

TEST_F(PrivateProfileTest, WriteKeepsThePermissionsOfTheFile)
{
    Put("[A]\r\nx=1\r\n");
    std::filesystem::permissions(m_dir / "Config.ini", std::filesystem::perms(0640));
    ASSERT_TRUE(Profile().WriteString("A", "x", "2"));
    EXPECT_EQ(std::filesystem::status(m_dir / "Config.ini").permissions(), std::filesystem::perms(0640));
}

TEST_F(PrivateProfileTest, NewFileGetsTheUsualPermissionsOfANewFile)
{
    const mode_t previous = ::umask(027);
    const bool written = Profile().WriteString("A", "x", "1");
    ::umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(std::filesystem::status(m_dir / "Config.ini").permissions(), std::filesystem::perms(0640));
}

TEST_F(PrivateProfileTest, WriteThroughASymbolicLinkUpdatesItsTarget)
{
    WriteFileBytes(m_dir / "real.ini", "[A]\r\nx=1\r\n");
    std::filesystem::create_symlink("real.ini", m_dir / "Config.ini");
    ASSERT_TRUE(Profile().WriteString("A", "x", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "Config.ini"));
    EXPECT_EQ(ReadFileBytes(m_dir / "real.ini"), "[A]\r\nx=2\r\n");
}

// Root ignores file permissions, so the write runs in a child process that
// has given up root (or never had it).
int WriteWithoutPrivileges(const std::function<bool()>& write)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
            ::_exit(2);
        }
        ::_exit(write() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PrivateProfileTest, WriteThatMayNotReplaceTheFileFailsWithoutDamage)
{
    struct Case {
        const char* name;
        std::filesystem::perms directory;
        std::filesystem::perms file;
    };
    const std::vector<Case> cases = {
        {"read-only directory", std::filesystem::perms(0555), std::filesystem::perms(0644)},
        {"read-only file in a writable directory", std::filesystem::perms(0777), std::filesystem::perms(0444)},
    };
    const std::string before = "[Setting]\r\nModel=3\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(before);
        std::filesystem::permissions(m_dir / "Config.ini", c.file);
        std::filesystem::permissions(m_dir.Path(), c.directory);
        const int result = WriteWithoutPrivileges([this] { return Profile().WriteString("Setting", "Model", "1"); });
        std::filesystem::permissions(m_dir.Path(), std::filesystem::perms(0700));
        EXPECT_EQ(result, 0) << "0: the write reported failure";
        EXPECT_EQ(Contents(), before);
        EXPECT_EQ(EntryNames(m_dir.Path()), "Config.ini ");
    }
}

// A file the user may not read gives the defaults, as a missing one does,
// and a write may not replace it.
TEST_F(PrivateProfileTest, UnreadableFileGivesTheDefaultsAndStaysUnchanged)
{
    const std::string before = "[Setting]\r\nModel=3\r\n";
    Put(before);
    std::filesystem::permissions(m_dir / "Config.ini", std::filesystem::perms::none);
    std::filesystem::permissions(m_dir.Path(), std::filesystem::perms(0777));
    const int readDefaults = WriteWithoutPrivileges([this] {
        return Profile().GetString("Setting", "Model", "dflt", kAll) == "dflt" &&
               Profile().GetInt("Setting", "Model", 45) == 45;
    });
    const int wrote = WriteWithoutPrivileges([this] { return Profile().WriteString("Setting", "Model", "1"); });
    std::filesystem::permissions(m_dir.Path(), std::filesystem::perms(0700));
    std::filesystem::permissions(m_dir / "Config.ini", std::filesystem::perms(0600));
    EXPECT_EQ(readDefaults, 1) << "1: the unreadable file gave the defaults";
    EXPECT_EQ(wrote, 0) << "0: the write reported failure";
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(EntryNames(m_dir.Path()), "Config.ini ");
}

// A write that breaks off half-way (here at the file size limit) must leave
// the old file whole and no temporary file behind.
TEST_F(PrivateProfileTest, WriteThatBreaksOffLeavesTheOldFile)
{
    const std::string before = "[Setting]\r\nJobID=Periodic\r\n";
    Put(before);
    rlimit previousLimit{};
    ::getrlimit(RLIMIT_FSIZE, &previousLimit);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previousLimit;
    limit.rlim_cur = before.size();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = Profile().WriteString("Setting", "JobID", std::string(100, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(EntryNames(m_dir.Path()), "Config.ini ");
}

// A FIFO or a device at the name is neither waited for nor written: the
// defaults are used and the reason is told.
TEST_F(PrivateProfileTest, AFifoOrADeviceIsNotASettingsFile)
{
    ASSERT_EQ(::mkfifo((m_dir / "fifo.ini").c_str(), 0600), 0);
    for (const std::filesystem::path& file : {m_dir / "fifo.ini", std::filesystem::path("/dev/null")}) {
        SCOPED_TRACE(file.string());
        const PrivateProfile profile(file);
        EXPECT_EQ(profile.GetString("A", "x", "dflt", kAll), "dflt");
        EXPECT_EQ(profile.Problem(), "not a regular file");
        EXPECT_FALSE(profile.WriteString("A", "x", "1"));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(m_dir / "fifo.ini"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

} // namespace
