// Opening files by name, on every system: streams that truncate or append.
#include "platform/FileInput.h"
#include "platform/RegularFile.h"
#include "support/FileContents.h"
#include "support/ScopedWorkDir.h"

#include <gtest/gtest.h>

using vantrel::FileInput;
using vantrel::ReadFileBytes;
using vantrel::RegularFile;
using vantrel::ScopedWorkDir;
using vantrel::WriteFileBytes;

namespace {

TEST(RegularFileTest, StreamsTruncateOrAppendAsAsked)
{
    const ScopedWorkDir dir;
    WriteFileBytes("file", "old");
    std::string error;
    for (const char* mode : {"ab", "wb", "ab"}) {
        std::FILE* file = RegularFile::OpenStream("file", mode, error);
        ASSERT_NE(file, nullptr) << error;
        std::fputs("x", file);
        std::fclose(file);
    }
    EXPECT_EQ(ReadFileBytes("file"), "xx");
    FileInput in("file");
    std::string text;
    in.Stream() >> text;
    EXPECT_EQ(text, "xx");
}

} // namespace
