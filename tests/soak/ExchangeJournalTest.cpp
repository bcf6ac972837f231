// The exchange journal as the station writes it and the audit reads it.
#include "soak/ExchangeJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vantrel::soak {
namespace {

std::string Written(const std::vector<ExchangeRead>& reads)
{
    const std::string path = testing::TempDir() + "exchange-journal-test.log";
    {
        ExchangeJournal journal(path);
        for (const ExchangeRead& read : reads)
            journal.Record(read.offset, read.bytes);
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    return text.str();
}

TEST(ExchangeJournal, RepliesComeBackWholeWithTheirOffsets)
{
    // Replies hold line ends, NULs and text that looks like an entry's head.
    const std::vector<ExchangeRead> reads = {
        {0, "$GPGGA,1\r\n@12 3\n"},
        {4096, std::string("a\0b", 3)},
        {18446744073709551615ull, "\n"},
    };
    const std::string text = Written(reads);
    const std::vector<ExchangeRead> parsed = ExchangeJournal::Parse(text);
    ASSERT_EQ(parsed.size(), reads.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parsed[i].offset, reads[i].offset);
        EXPECT_EQ(parsed[i].bytes, reads[i].bytes);
    }
    // A station killed while writing leaves its last entry cut short.
    for (std::size_t cut : {text.size() - 1, text.size() - 3, text.size() - 5}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(ExchangeJournal::Parse(text.substr(0, cut)).size(), reads.size() - 1);
    }
}

TEST(ExchangeJournal, MalformedEntryIsRefused)
{
    for (const char* text : {"12 3\nabc\n", "@x 3\nabc\n", "@12\nabc\n", "@12 3\nabcd\n", "@12 -3\nabc\n"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ExchangeJournal::Parse(text), std::runtime_error);
    }
}

} // namespace
} // namespace vantrel::soak
