#include "tests/mainwnd/MainWindowFixture.h"

using vantrel::ReadFileBytes;
using vantrel::StationLog;
using vantrel::WriteFileBytes;

namespace {

class Log : public MainWindowFixture {};

const std::string kHeader20120105 =
    std::string(40, '*') + "Log_20120105" + std::string(40, '*') + "\r\n";

TEST(StationLogHeader, PadsMonthAndDayButNotTheYear)
{
    struct Case {
        int year, month, day;
        const char* middle;
    } cases[] = {{2011, 3, 15, "Log_20110315"}, {2012, 1, 5, "Log_20120105"}, {999, 12, 31, "Log_9991231"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.middle);
        std::tm date{};
        date.tm_year = c.year - 1900;
        date.tm_mon = c.month - 1;
        date.tm_mday = c.day;
        EXPECT_EQ(StationLog::Header(date), std::string(40, '*') + c.middle + std::string(40, '*') + "\r\n");
    }
}

TEST_F(Log, EachStartAppendsOneHeaderAfterWhatEarlierStartsWrote)
{
    Start();
    Close();
    EXPECT_EQ(ReadFileBytes("log.txt"), kHeader20120105);

    WriteFileBytes("log.txt", kHeader20120105 + "$GPGGA,1*00\r\n");
    Start();
    Close();
    EXPECT_EQ(ReadFileBytes("log.txt"), kHeader20120105 + "$GPGGA,1*00\r\n" + kHeader20120105);
}

TEST_F(Log, AnUnopenableLogLeavesTheStationWithoutOne)
{
    std::filesystem::create_directory("log.txt");
    Start();
    EXPECT_FALSE(dlg->Station().LogOpen());
    Close();
}

} // namespace
