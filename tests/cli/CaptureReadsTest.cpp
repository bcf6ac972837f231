// Captures cut into replay's reads as they are read: the same reads wherever
// the blocks of the file end, comments skipped, every line ending in CR LF,
// and each capture's last read ending with the capture.
#include "CaptureReads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using vantrel::CaptureReads;

namespace {

using Reads = std::vector<std::string>;

// A line kept with its CR, one without, a comment, an empty line, a lone CR
// inside a line, and a last line without its line feed.
const std::string kCapture = "$GPGGA,1*00\r\n# a note\n$GPRMC,2\n\n$GP\rX\r\n$GPGSV,3";

Reads Cut(const std::vector<std::string>& captures, std::size_t bytes, std::size_t block)
{
    Reads reads;
    CaptureReads cutter(bytes, [&](const std::string& read) { reads.push_back(read); });
    for (const std::string& capture : captures) {
        for (std::size_t at = 0; at < capture.size(); at += block)
            cutter.Take(std::string_view(capture).substr(at, block));
        cutter.EndCapture();
    }
    return reads;
}

TEST(CaptureReadsTest, EveryBlockSizeGivesTheSameReads)
{
    const Reads lines = {"$GPGGA,1*00\r\n", "$GPRMC,2\r\n", "\r\n", "$GP\rX\r\n", "$GPGSV,3\r\n"};
    const std::string stream = "$GPGGA,1*00\r\n$GPRMC,2\r\n\r\n$GP\rX\r\n$GPGSV,3\r\n";
    for (std::size_t block = 1; block <= kCapture.size(); ++block) {
        SCOPED_TRACE(block);
        EXPECT_EQ(Cut({kCapture}, 0, block), lines);
        for (const std::size_t bytes : {1u, 5u, 64u}) {
            Reads expected;
            for (std::size_t at = 0; at < stream.size(); at += bytes)
                expected.push_back(stream.substr(at, bytes));
            EXPECT_EQ(Cut({kCapture}, bytes, block), expected) << "bytes:" << bytes;
        }
    }
}

TEST(CaptureReadsTest, EachCaptureEndsItsLastReadAndLine)
{
    // The first capture's unfinished line and short read end with it.
    EXPECT_EQ(Cut({"$A\n$B", "C\n"}, 0, 3), (Reads{"$A\r\n", "$B\r\n", "C\r\n"}));
    EXPECT_EQ(Cut({"$A\n$B", "C\n"}, 4, 3), (Reads{"$A\r\n", "$B\r\n", "C\r\n"}));
    EXPECT_EQ(Cut({"$GPA\n", "$GPB\r\n"}, 4, 64), (Reads{"$GPA", "\r\n", "$GPB", "\r\n"}));
    EXPECT_EQ(Cut({"", "# only a note\n", "$A"}, 0, 64), (Reads{"$A\r\n"}));
}

TEST(CaptureReadsTest, ALineWithoutEndIsHandedOnInPartsWithEveryByte)
{
    // Noise without line feeds, a device read as a capture: held in part
    // only, and nothing lost. A long comment still goes nowhere.
    const std::size_t limit = CaptureReads::kMaxHeldLine;
    const std::string noise(3 * limit + 10, 'z');
    const std::string comment = "#" + std::string(2 * limit, 'c');
    for (const std::size_t bytes : {0u, 2048u}) {
        SCOPED_TRACE(bytes);
        std::size_t largest = 0;
        std::string stream;
        CaptureReads cutter(bytes, [&](const std::string& read) {
            largest = std::max(largest, read.size());
            stream += read;
        });
        for (const std::string& capture : {noise + "\r\n$A", comment + "\n$B\n"}) {
            for (std::size_t at = 0; at < capture.size(); at += 4096)
                cutter.Take(std::string_view(capture).substr(at, 4096));
            cutter.EndCapture();
        }
        EXPECT_EQ(stream, noise + "\r\n$A\r\n$B\r\n");
        EXPECT_LE(largest, limit + 4096);
    }
}

TEST(CaptureReadsTest, FileLargerThanABlockIsCutAsAWhole)
{
    // Lines of every length from 1 to 199 bytes, so that the blocks of the
    // file end inside lines and at their ends alike.
    std::string capture;
    for (int i = 0; capture.size() < 300 * 1024; ++i)
        capture += (i % 7 == 0 ? "#" : "$") + std::string(static_cast<std::size_t>(i % 199), 'x') + (i % 2 ? "\r\n" : "\n");
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(capture.data(), 1, capture.size(), file), capture.size());
    std::rewind(file);
    for (const std::size_t bytes : {0u, 2048u}) {
        SCOPED_TRACE(bytes);
        Reads reads;
        CaptureReads cutter(bytes, [&](const std::string& read) { reads.push_back(read); });
        ASSERT_TRUE(cutter.TakeFile(file));
        EXPECT_EQ(reads, Cut({capture}, bytes, capture.size()));
        std::rewind(file);
    }
    std::fclose(file);
}

} // namespace
