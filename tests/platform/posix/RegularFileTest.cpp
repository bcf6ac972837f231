// Opening files by name on Linux: only regular files, never waiting, close-on-exec.
#include "platform/FileInput.h"
#include "platform/RegularFile.h"
#include "support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using vantrel::FileInput;
using vantrel::RegularFile;
using vantrel::ScopedWorkDir;

namespace {

namespace fs = std::filesystem;

TEST(RegularFileTest, OnlyARegularFileOpensAndNothingWaits)
{
    const ScopedWorkDir dir;
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");
    const struct {
        std::string path;
        int flags;
        std::string error; // empty: opens
    } rows[] = {
        {"fifo", O_RDONLY, "fifo: a FIFO, not a regular file"},
        {"fifo", O_WRONLY | O_CREAT, "fifo: a FIFO, not a regular file"}, // no reader: the system refuses it
        {"folder", O_RDONLY, "folder: a directory, not a regular file"},
        {"/dev/null", O_WRONLY, "/dev/null: a device, not a regular file"},
        {"missing", O_RDONLY, "missing: No such file or directory"},
        {"made", O_WRONLY | O_CREAT, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string error;
        const int fd = RegularFile::Open(row.path, row.flags, error);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(fd >= 0, row.error.empty());
        if (fd >= 0) {
            // Blocking again, and not inherited by a runner.
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
        }
    }
    std::string error;
    EXPECT_EQ(RegularFile::OpenStream("fifo", "ab", error), nullptr);
    EXPECT_THROW(FileInput("fifo"), std::runtime_error);
}

} // namespace
