// Opening files by name on Windows: only regular files, none inherited by a
// process the station starts.
#include "platform/RegularFile.h"
#include "support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <windows.h>

using vantrel::RegularFile;
using vantrel::ScopedWorkDir;

namespace {

TEST(RegularFileTest, OnlyARegularFileOpensAndNoneIsInherited)
{
    const ScopedWorkDir dir;
    std::filesystem::create_directory("folder");
    const struct {
        std::string path;
        int flags;
        std::string error; // empty: opens; else how the message starts
    } rows[] = {
        {"folder", O_RDONLY, "folder: a directory, not a regular file"},
        {"NUL", O_WRONLY, "NUL: a device, not a regular file"},
        {"missing", O_RDONLY, "missing: "},
        {"made", O_WRONLY | O_CREAT, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string error;
        const int fd = RegularFile::Open(row.path, row.flags, error);
        EXPECT_EQ(error.substr(0, row.error.size()), row.error);
        EXPECT_EQ(fd >= 0, row.error.empty()) << error;
        if (fd >= 0) {
            DWORD flags = 0;
            ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &flags));
            EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
            _close(fd);
        }
    }
}

} // namespace
