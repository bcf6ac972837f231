// The serial port on Windows, under wine: a pair of pseudo-terminals joined
// by socat and linked as COM41 and COM42 in the wine prefix
// (scripts/windows makes them).
//
// Timing: the machine running these tests is shared and loaded, and wine
// adds its own latency; lower bounds are exact, upper bounds leave seconds.
#include "serial/CMySerial.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string ReadString(CMySerial& port, std::size_t capacity)
{
    std::string buffer(capacity, '\0');
    buffer.resize(port.Read(buffer.data(), buffer.size()));
    return buffer;
}

class WindowsPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_station.Open("COM41", 115200)) << "COM41: " << m_station.LastOpenError()
                                                     << " (scripts/windows links COM41 and COM42)";
        ASSERT_TRUE(m_module.Open("COM42", 115200)) << "COM42: " << m_module.LastOpenError();
    }

    CMySerial m_station;
    CMySerial m_module;
};

TEST_F(WindowsPort, BytesGoBothWaysAndKeepWhenTheyCameIn)
{
    const auto before = Clock::now();
    ASSERT_EQ(m_module.Write("$GPGGA,1\r\n", 10), 10u);
    ASSERT_TRUE(m_module.LastWriteEnd());
    EXPECT_GE(*m_module.LastWriteEnd(), before);
    EXPECT_EQ(ReadString(m_station, 2048), "$GPGGA,1\r\n");
    ASSERT_TRUE(m_station.ArrivalOf(0));
    EXPECT_GE(*m_station.ArrivalOf(0), before);
    EXPECT_EQ(m_station.Delivered(), 10u);

    EXPECT_EQ(m_station.Query("AT"), "");
    EXPECT_EQ(ReadString(m_module, 64), "AT\r\n");
}

TEST_F(WindowsPort, ASilentReadWaitsItsTimeAndNoLonger)
{
    ASSERT_TRUE(m_station.SetTimeouts(300));
    const auto start = Clock::now();
    EXPECT_EQ(ReadString(m_station, 100), "");
    EXPECT_GE(MsSince(start), 395); // 100 bytes at 1 ms and the 300 ms constant
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_FALSE(m_station.Lost());
}

TEST_F(WindowsPort, CloseFromAnotherThreadEndsABlockedRead)
{
    ASSERT_TRUE(m_station.SetTimeouts(60000));
    auto reader = std::async(std::launch::async, [this] { return ReadString(m_station, 2048); });
    std::this_thread::sleep_for(300ms);
    const auto start = Clock::now();
    m_station.Close();
    ASSERT_EQ(reader.wait_for(5s), std::future_status::ready) << "the read was not ended";
    EXPECT_EQ(reader.get(), "");
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_FALSE(m_station.IsOpen());
}

// Wine opens a port for any number of programs whatever the share mode; the
// station's own claim keeps a second opening out all the same.
TEST_F(WindowsPort, AnOpenPortIsRefusedToASecondOpening)
{
    CMySerial second;
    EXPECT_FALSE(second.Open("COM41", 115200));
    EXPECT_EQ(second.LastOpenErrno(), EBUSY);
    EXPECT_EQ(second.LastOpenError(), "the port is in use");
    m_station.Close();
    EXPECT_TRUE(second.Open("\\\\.\\com41", 115200)) << second.LastOpenError();
}

TEST(WindowsPortOpen, AMissingPortSaysSo)
{
    CMySerial port;
    EXPECT_FALSE(port.Open("COM199", 9600));
    EXPECT_FALSE(port.LastOpenError().empty());
    EXPECT_FALSE(port.Open("COM41", 12345));
    EXPECT_EQ(port.LastOpenError(), "unsupported baud rate 12345");
}

} // namespace
