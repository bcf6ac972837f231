// The line dialogue on real pseudo-terminals: WriteLine, ReadText, Query, SendAndExpect.
//
// Timing: the machine running these tests is shared and loaded. Lower bounds are exact (a
// pause or time-out never ends early); upper bounds leave seconds of room and only catch a
// wait that runs to a longer time-out or never ends.

#include "serial/CMySerial.h"
#include "serial/LinePeer.h"
#include "support/Pty.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

using vantrel::Pty;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

TEST(SerialLine, WriteLineSendsTextWithCrLfAndPauses)
{
    struct Case {
        const char* name;
        const char* text;
        bool result;
        std::string sent;
    };
    const Case cases[] = {
        {"command", "AT+CGPSPWR=1", true, "AT+CGPSPWR=1\r\n"},
        {"empty text sends CR LF alone", "", true, "\r\n"},
        {"a line end already there is sent again", "AT\r\n", true, "AT\r\n\r\n"},
        {"null text sends nothing", nullptr, false, ""},
    };
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = Clock::now();
        EXPECT_EQ(port.WriteLine(c.text), c.result);
        if (c.result) {
            EXPECT_GE(MsSince(start), 100);
        }
        EXPECT_EQ(pair.Receive(200ms), c.sent);
    }
}

TEST(SerialLine, ReadTextWaitsAboutTwoSecondsOnSilentLineAndNotAtAllWhenClosed)
{
    Pty pair;
    CMySerial port;
    auto start = Clock::now();
    EXPECT_EQ(port.ReadText(), "");
    EXPECT_LT(MsSince(start), 500);
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    start = Clock::now();
    EXPECT_EQ(port.ReadText(), "");
    EXPECT_GE(MsSince(start), 2048);
    EXPECT_LT(MsSince(start), 5000);
}

TEST(SerialLine, LongReplyIsSplitAt2048Bytes)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    std::string reply;
    for (int i = 0; reply.size() < 3000; ++i)
        reply += static_cast<char>('a' + i % 26);
    pair.Send(reply);
    std::this_thread::sleep_for(50ms);
    const std::string first = port.ReadText();
    const std::string second = port.ReadText();
    EXPECT_EQ(first.size(), 2048u);
    EXPECT_EQ(second.size(), 952u);
    EXPECT_EQ(first + second, reply);
}

// Bytes after a NUL are kept: the text is the byte string as read, and only its display
// leaves the NULs out.
TEST(SerialLine, ReadTextKeepsBytesAfterNul)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    const std::string bytes("$GPGGA,1\0$GPRMC,2\r\n", 19);
    pair.Send(bytes);
    EXPECT_EQ(port.ReadText(), bytes);
}

// What waited before the command (a late answer, queued NMEA) answers nothing.
TEST(SerialLine, QueryDropsQueuedTextAndReturnsTheReply)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    LinePeer peer(pair, {"OK\r\n"});
    pair.Send("$GPGGA,queued\r\n");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(port.Query("AT"), "OK\r\n");
    EXPECT_EQ(peer.Received(), "AT\r\n");
}

TEST(SerialLine, SendAndExpectPasses)
{
    struct Case {
        const char* name;
        std::vector<std::string> replies;  // the device's answer to the n-th command line
        std::string queuedBefore;
        bool open;
        std::string command;
        std::string expected;
        std::int32_t limit;
        bool result;
        int minSent;
        int maxSent;
        long long minMs;
        long long maxMs;
    };
    // Passes take about 0.2 s when the device answers and about 2.2 s on a silent line; no
    // read outlasts the limit on the steady clock. Upper bounds below 2048 ms tell a read
    // cut at the limit from a whole one, with room for a loaded machine.
    const Case cases[] = {
        {"a reply queued before the command answers nothing", {""}, "OK\r\n", true,
         "AT", "OK", 1, false, 1, 1, 1000, 2000},
        {"an OK after the ERROR of the same reply answers nothing", {"ERROR\r\nOK\r\n"}, "", true,
         "AT", "OK", 1, false, 3, 30, 1000, 2000},
        {"command is repeated until the device answers", {"ERROR\r\n", "ERROR\r\n", "OK\r\n"}, "", true,
         "AT", "OK", 10, true, 3, 3, 600, 4000},
        {"wrong replies repeat the command until the limit", {"ERROR\r\n"}, "", true,
         "AT", "OK", 1, false, 3, 30, 1000, 5000},
        {"limit 0 makes one pass", {"ERROR\r\n"}, "", true,
         "AT", "OK", 0, false, 1, 1, 100, 2000},
        {"negative limit makes exactly one pass", {"ERROR\r\n"}, "", true,
         "AT", "OK", -1, false, 1, 1, 100, 2000},
        {"empty expected text is in every reply", {""}, "", true,
         "AT", "", 5, true, 1, 1, 2048, 5000},
        {"silent line ends at the limit", {""}, "", true,
         "AT", "OK", 1, false, 1, 1, 1000, 2000},
        {"closed port fails at the limit", {""}, "", false,
         "AT", "OK", 1, false, 0, 0, 1000, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pair;
        CMySerial port;
        if (c.open) {
            ASSERT_TRUE(port.Open(pair.Path(), 9600));
        }
        LinePeer peer(pair, c.replies);
        pair.Send(c.queuedBefore);
        std::this_thread::sleep_for(50ms);
        const auto start = Clock::now();
        EXPECT_EQ(port.SendAndExpect(c.command, c.expected, c.limit), c.result);
        const long long elapsed = MsSince(start);
        std::this_thread::sleep_for(100ms);
        EXPECT_GE(peer.LinesReceived(), c.minSent);
        EXPECT_LE(peer.LinesReceived(), c.maxSent);
        EXPECT_GE(elapsed, c.minMs);
        EXPECT_LT(elapsed, c.maxMs);
    }
}

TEST(SerialLine, EmptyCommandFindsStreamingNmea)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    LinePeer peer(pair, {""});
    std::atomic<bool> stop{false};
    std::thread module([&] {
        while (!stop) {
            pair.Send("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
            std::this_thread::sleep_for(100ms);
        }
    });
    EXPECT_TRUE(port.SendAndExpect("", "$GP", 5));
    stop = true;
    module.join();
    EXPECT_EQ(peer.Received(), "\r\n");
}

// The reading loop and the user-interface thread share a port. SendAndExpect holds the port
// lock from its write to the end of its read, so a reader on another thread cannot take
// the reply that arrives during the pause after the command.
TEST(SerialLine, ReplyIsNotTakenByAnotherReader)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    LinePeer peer(pair, {"OK\r\n"});
    std::atomic<bool> stop{false};
    std::atomic<int> stolen{0};
    std::thread readingLoop([&] {
        while (!stop) {
            if (port.ReadText().find("OK") != std::string::npos)
                ++stolen;
            // The station's reading loop logs and parses between reads; the port lock is
            // not fair, so a loop that re-takes it at once could keep the other thread out.
            std::this_thread::sleep_for(5ms);
        }
    });
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        EXPECT_TRUE(port.SendAndExpect("AT", "OK", -1));
    }
    stop = true;
    readingLoop.join();
    EXPECT_EQ(stolen, 0);
}

// The reading loop logs what it reads; an exchange's reply never reaches the log. The tap
// tells where each reply began in the port's input, so the two can be put together again.
TEST(SerialLine, ReplyTapTellsWhereEachReplyBeganInThePortsInput)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    std::vector<std::pair<std::uint64_t, std::string>> taps;
    port.SetReplyTap([&](std::uint64_t offset, const std::string& reply) { taps.emplace_back(offset, reply); });
    LinePeer peer(pair, {"OK\r\n", ""});

    pair.Send("$GPGGA,1\r\n");
    EXPECT_EQ(port.ReadText(), "$GPGGA,1\r\n");
    pair.Send("$GPGGA,2\r\n");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(port.Query("AT"), "OK\r\n");
    // A reply that brought nothing takes nothing from the stream and is not told.
    EXPECT_EQ(port.Query("AT"), "");
    pair.Send("$GPGGA,3\r\n");
    EXPECT_EQ(port.ReadText(), "$GPGGA,3\r\n");

    // What the command dropped is told too, where it began.
    const std::vector<std::pair<std::uint64_t, std::string>> expected = {{10, "$GPGGA,2\r\n"}, {20, "OK\r\n"}};
    EXPECT_EQ(taps, expected);
    EXPECT_EQ(port.Delivered(), 10u + 14u + 10u);
    port.Close();
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    EXPECT_EQ(port.Delivered(), 0u);
}

}  // namespace
