// The stations file of a side-by-side test: one station a line, comments and
// blank lines skipped, and every mistake named with its line.
#include "StationsFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vantrel::StationEntry;
using vantrel::StationsFile;

namespace {

TEST(StationsFileTest, EachStationBecomesTheOptionsOfItsTest)
{
    const std::string text = "# bench A\n"
                             "RX10 gps=/dev/pts/3 main=/dev/pts/4   # the first\n"
                             "\n"
                             "   \t\r\n"
                             "RX30\tgps=pts/7 pair=pts/8 main=pts/9 rf-type=2 gps-baud=115200\r\n"
                             "Other gps=ttyUSB0 main=ttyUSB1 talkers=all";
    const std::vector<StationEntry> stations = StationsFile::Parse(text);
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].line, 2);
    EXPECT_EQ(stations[0].Arguments(),
              (std::vector<std::string>{"--model", "RX10", "--gps", "/dev/pts/3", "--main", "/dev/pts/4"}));
    EXPECT_EQ(stations[1].line, 5);
    EXPECT_EQ(stations[1].Arguments(),
              (std::vector<std::string>{"--model", "RX30", "--gps", "pts/7", "--pair", "pts/8", "--main", "pts/9",
                                        "--rf-type", "2", "--gps-baud", "115200"}));
    EXPECT_EQ(stations[1].Value("pair"), "pts/8");
    EXPECT_EQ(stations[1].Value("main-baud"), "");
    EXPECT_EQ(stations[2].Arguments(),
              (std::vector<std::string>{"--model", "Other", "--gps", "ttyUSB0", "--main", "ttyUSB1", "--talkers", "all"}));
}

TEST(StationsFileTest, AMistakeIsNamedWithItsLine)
{
    struct Row {
        const char* name;
        const char* text;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"unknown model", "RX20 gps=a\nRX99 gps=b\n", "line 2: unknown model RX99"},
        {"model in lower case", "rx10 gps=a\n", "line 1: unknown model rx10"},
        {"word without a value", "RX20 gps=a fast\n", "line 1: expected KEY=VALUE, not fast"},
        {"unknown key", "RX20 gps=a baud=9600\n", "line 1: unknown key baud"},
        {"empty value", "RX20 gps=\n", "line 1: bad value for gps: ''"},
        {"rate that is no number", "# c\nRX20 gps=a gps-baud=fast\n", "line 2: bad value for gps-baud: 'fast'"},
        {"negative RF type", "RX30 gps=a rf-type=-1\n", "line 1: bad value for rf-type: '-1'"},
        {"talkers neither gp nor all", "RX20 gps=a talkers=gn\n", "line 1: bad value for talkers: 'gn'"},
        {"key given twice", "RX20 gps=a gps=b\n", "line 1: gps given twice"},
        {"no GPS port", "RX10 main=b\n", "line 1: the RX10 needs a gps port (gps=PORT)"},
        {"no Main port where the model opens one", "RX20 gps=a\nRX10 gps=a\n", "line 2: the RX10 needs a main port"},
        {"no PAIR port for the runner", "RX30 gps=a main=b\n", "line 1: the RX30 needs a pair port (pair=PORT)"},
        {"no station at all", "# only a comment\n\n", "no station listed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            StationsFile::Parse(row.text);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind(row.message, 0), 0u) << error.what();
        }
    }
}

} // namespace
