// The comparison of a port's sent bytes with the station's log and exchange
// journal, on constructed streams whose faults are known.
#include "soak/StreamAudit.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vantrel::soak {
namespace {

// An NMEA stream of 40 epochs at 10 Hz (about 12 KB): sentences repeat from
// epoch to epoch, only the times differ, as in what a module sends.
std::string NmeaStream()
{
    std::string stream;
    for (int i = 0; i < 40; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "1200%02d.%d0", i / 10, i % 10);
        stream += std::string("$GPGGA,") + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
        stream += "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";
        stream += "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n";
        stream += "$GPGSV,2,2,08,15,44,155,43,20,60,090,40,24,11,045,38,25,70,321,47*71\r\n";
        stream += std::string("$GPRMC,") + time + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    }
    return stream;
}

std::string Without(const std::string& text, std::size_t pos, std::size_t count)
{
    return text.substr(0, pos) + text.substr(pos + count);
}

TEST(StreamAudit, TellsLostReorderedForeignAndExchangeBytesApart)
{
    const std::string sent = NmeaStream();
    std::string swapped = sent;
    std::swap(swapped[5000], swapped[5001]);
    std::string inserted = sent;
    inserted.insert(5000, "X");

    struct Row {
        const char* name;
        std::string log;
        std::vector<ExchangeRead> journal;
        std::size_t exchanged, lost, reordered, foreign, unread;
    };
    const std::vector<Row> rows = {
        {"everything logged", sent, {}, 0, 0, 0, 0, 0},
        {"an exchange reply is accounted where the journal says",
         Without(sent, 3000, 2048), {{3000, sent.substr(3000, 2048)}}, 2048, 0, 0, 0, 0},
        {"the bring-up's reply at the very start", sent.substr(2048), {{0, sent.substr(0, 2048)}}, 2048, 0, 0, 0, 0},
        {"the same gap without a journal entry is lost", Without(sent, 3000, 2048), {}, 0, 2048, 0, 0, 0},
        {"one missing byte is lost", Without(sent, 5000, 1), {}, 0, 1, 0, 0, 0},
        {"two swapped bytes are reordered, not lost", swapped, {}, 0, 0, 2, 0, 0},
        {"a byte never sent is foreign", inserted, {}, 0, 0, 0, 1, 0},
        {"bytes after the last one taken are unread", sent.substr(0, sent.size() - 700), {}, 0, 0, 0, 0, 700},
        {"a journal reply that was never sent is foreign", sent, {{100, "$GPXXX,never*00\r\n"}}, 0, 0, 0, 17, 0},
        // The station counts what it received, so after a loss the journal's
        // offset is short by the lost byte; the reply is still found.
        {"a reply after a loss is still accounted",
         Without(Without(sent, 6000, 2048), 500, 1), {{5999, sent.substr(6000, 2048)}}, 2048, 1, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const AuditFigures f = StreamAudit::Compare(sent, row.log, row.journal);
        EXPECT_EQ(f.sent, sent.size());
        EXPECT_EQ(f.logged, row.log.size());
        EXPECT_EQ(f.exchanges, row.journal.size());
        EXPECT_EQ(f.exchanged, row.exchanged);
        EXPECT_EQ(f.lost, row.lost);
        EXPECT_EQ(f.reordered, row.reordered);
        EXPECT_EQ(f.foreign, row.foreign);
        EXPECT_EQ(f.unread, row.unread);
        EXPECT_EQ(f.Clean(), row.lost + row.reordered + row.foreign == 0);
    }
}

TEST(StreamAudit, LogBodyLeavesOutTheHeadersOfProgramStarts)
{
    const std::string header = std::string(40, '*') + "Log_20261215" + std::string(40, '*') + "\r\n";
    struct Row {
        const char* name;
        std::string log;
        std::string body;
    };
    const std::vector<Row> rows = {
        {"one start", header + "$GPGGA,1\r\n", "$GPGGA,1\r\n"},
        {"two starts before any read", header + header + "AB", "AB"},
        {"a header after data is data", "AB" + header, "AB" + header},
        {"a line like a header but longer is data", "*" + header, "*" + header},
        {"no header", "$GP", "$GP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StreamAudit::LogBody(row.log), row.body);
    }
}

} // namespace
} // namespace vantrel::soak
