// The byte port on real pseudo-terminals: open and close rules, exclusive use and who holds a
// busy port, line settings,
// read and write time-outs, and Close from another thread.
//
// Timing: the machine running these tests is shared and loaded, so every time bound here is
// generous. Lower bounds are exact (a time-out never ends early); upper bounds leave seconds
// of room and only catch a wait that runs to a much longer time-out or never ends.

#include "serial/CMySerial.h"
#include "serial/posix/PortHolder.h"
#include "support/Pty.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <optional>
#include <stdlib.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using vantrel::PortHolder;
using vantrel::Pty;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

termios LineSettings(const Pty& pair)
{
    termios tio{};
    tcgetattr(pair.PortFd(), &tio);
    return tio;
}

speed_t LineSpeed(const Pty& pair)
{
    const termios tio = LineSettings(pair);
    return cfgetospeed(&tio);
}

std::string ReadString(CMySerial& port, std::size_t capacity)
{
    std::string buffer(capacity, '\0');
    buffer.resize(port.Read(buffer.data(), buffer.size()));
    return buffer;
}

TEST(SerialOpen, FailedOpenLeavesPortClosedAndTellsWhy)
{
    struct Case {
        const char* name;
        std::string portName;
        int expectedErrno;
    };
    const Case cases[] = {
        {"empty name on a fresh port opens /dev/ alone", "", EISDIR},
        {"name without slash is looked up under /dev", "vantrel-no-such-port", ENOENT},
        {"/dev/null is not a serial port", "null", ENOTTY},
        {"a regular file is not a serial port", VANTREL_SOURCE_DIR "/CMakeLists.txt", ENOTTY},
        {"missing path", "/nonexistent/ttyUSB0", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMySerial port;
        EXPECT_FALSE(port.Open(c.portName, 9600));
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.LastOpenErrno(), c.expectedErrno);
        EXPECT_FALSE(port.LastOpenError().empty());
        EXPECT_EQ(port.PortName(), c.portName);
    }
}

TEST(SerialOpen, OpenOnOpenPortKeepsFirstNameAndSettings)
{
    Pty first;
    Pty second;
    CMySerial port;
    ASSERT_TRUE(port.Open(first.Path(), 9600));
    EXPECT_TRUE(port.Open(second.Path(), 115200));
    EXPECT_EQ(port.PortName(), first.Path());
    EXPECT_EQ(LineSpeed(first), speed_t{B9600});
    CMySerial other;
    EXPECT_TRUE(other.Open(second.Path(), 9600)) << "the second device was never taken";
}

TEST(SerialOpen, EmptyNameReopensStoredPortAndSuccessClearsLastError)
{
    Pty pair;
    CMySerial port;
    EXPECT_FALSE(port.Open("vantrel-no-such-port", 9600));
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    EXPECT_EQ(port.LastOpenErrno(), 0);
    EXPECT_EQ(port.LastOpenError(), "");
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    ASSERT_TRUE(port.Open("", 9600));
    EXPECT_EQ(port.PortName(), pair.Path());
    pair.Send("after reopen");
    EXPECT_EQ(ReadString(port, 12), "after reopen");
}

TEST(SerialOpen, PortIsExclusiveUntilClosedOrDestroyed)
{
    Pty pair;
    auto owner = std::make_unique<CMySerial>();
    ASSERT_TRUE(owner->Open(pair.Path(), 9600));

    CMySerial sameProcess;
    EXPECT_FALSE(sameProcess.Open(pair.Path(), 9600));
    EXPECT_EQ(sameProcess.LastOpenErrno(), EBUSY);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CMySerial otherProcess;
        _exit(otherProcess.Open(pair.Path(), 9600) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process opened a port in use";

    owner->Close();
    owner->Close();  // closing a closed port does nothing
    ASSERT_TRUE(sameProcess.Open(pair.Path(), 9600));
    sameProcess.Close();

    ASSERT_TRUE(owner->Open("", 9600));
    owner.reset();
    EXPECT_TRUE(sameProcess.Open(pair.Path(), 9600)) << "destroying the port did not release it";
}

// Another program holds the line open exclusively, as a GPS daemon or a terminal program
// does: the refusal names it, found through /proc.
TEST(SerialOpen, BusyPortNamesTheProcessHoldingIt)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string path = ptsname(master);
    // Opened before the child makes the line exclusive, which would refuse a user not root.
    const int plain = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(plain, 0);
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(release[1]);
        close(plain);
        prctl(PR_SET_NAME, "porthog");
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
        // Both ways of keeping a port to oneself: TIOCEXCL does not stop root, the lock does.
        const bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && ioctl(fd, TIOCEXCL) == 0;
        const char state = held ? '1' : '0';
        char ignored = 0;
        _exit(write(ready[1], &state, 1) == 1 && read(release[0], &ignored, 1) >= 0 ? 0 : 1);
    }
    close(ready[1]);
    close(release[0]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, '1');

    CMySerial port;
    EXPECT_FALSE(port.Open(path, 9600));
    EXPECT_EQ(port.LastOpenErrno(), EBUSY);
    const std::string lockHolder = "held by porthog (pid " + std::to_string(child) + ")";
    EXPECT_EQ(port.LastOpenError(), "the port is in use: " + lockHolder);

    // With a lock its holder alone is named, though this process has the line open too.
    EXPECT_EQ(PortHolder::Describe(PortHolder::Find(path)), lockHolder);

    close(release[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(ready[0]);
    // Without one, every process that has the line open: now this one alone.
    std::string self;
    std::getline(std::ifstream("/proc/self/comm"), self);
    EXPECT_EQ(PortHolder::Describe(PortHolder::Find(path)), "held by " + self + " (pid " + std::to_string(getpid()) + ")");
    close(plain);
    EXPECT_TRUE(PortHolder::Find(path).empty());
    ASSERT_TRUE(port.Open(path, 9600)) << port.LastOpenError();
    port.Close();
    close(master);
}

TEST(SerialOpen, LineIsRawEightNoneOneWithoutFlowControl)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 115200));
    const termios tio = LineSettings(pair);
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(tio.c_cflag & (CLOCAL | CREAD), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST(SerialOpen, StandardBaudRatesOpenAndOthersFailClosed)
{
    struct Case {
        std::uint32_t baud;
        speed_t speed;  // B0 where the open must fail
    };
    const Case cases[] = {
        {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
        {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},
        {921600, B921600}, {0, B0},           {110, B0},         {14400, B0},       {1000000, B0},
        {4000000, B0},
    };
    Pty pair;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud");
        CMySerial port;
        const bool opened = port.Open(pair.Path(), c.baud);
        EXPECT_EQ(opened, c.speed != B0);
        EXPECT_EQ(port.IsOpen(), opened);
        if (opened) {
            EXPECT_EQ(LineSpeed(pair), c.speed);
        } else {
            EXPECT_EQ(port.LastOpenErrno(), EINVAL);
        }
    }
}

// Pseudo-terminals always carry 8-bit characters, so only the stop bits can be looked at.
TEST(SerialOpen, CharacterFormats)
{
    struct Case {
        const char* name;
        int dataBits;
        int stopBits;
        bool opens;
        tcflag_t stop;
    };
    const Case cases[] = {
        {"7 data bits, 2 stop bits", 7, 2, true, CSTOPB},
        {"5 data bits, 1.5 stop bits", 5, 1, true, CSTOPB},
        {"8 data bits, 1 stop bit", 8, 0, true, 0},
        {"8 data bits, 1.5 stop bits do not exist", 8, 1, false, 0},
        {"4 data bits are not offered by the terminal", 4, 0, false, 0},
    };
    Pty pair;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMySerial port;
        EXPECT_EQ(port.Open(pair.Path(), 9600, c.dataBits, c.stopBits), c.opens);
        EXPECT_EQ(port.IsOpen(), c.opens);
        if (c.opens) {
            EXPECT_EQ(LineSettings(pair).c_cflag & CSTOPB, c.stop);
        }
    }
}

TEST(SerialIo, ClosedPortReadsAndWritesNothingAtOnce)
{
    CMySerial port;
    char buffer[16];
    const auto start = Clock::now();
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(port.Write("AT", 2), 0u);
    EXPECT_FALSE(port.SetTimeouts(100));
    EXPECT_LT(MsSince(start), 500);
}

TEST(SerialIo, ReadEndsAtItsTimeouts)
{
    struct Case {
        const char* name;
        std::string sentBefore;
        std::size_t capacity;
        int readConstantMs;
        std::size_t expectedBytes;
        long long minMs;
        long long maxMs;
    };
    // Each bound says which time-out ends the read; the upper bounds are generous (loaded
    // machine) but stay well below the next longer time-out.
    const Case cases[] = {
        {"silent line waits 1 ms per requested byte", "", 300, 0, 0, 300, 1500},
        {"the read constant adds to the wait", "", 100, 400, 0, 500, 1800},
        {"a burst ends 100 ms after its last byte", "burst", 2048, 0, 5, 100, 1500},
        {"a full buffer returns at once", "0123456789", 4, 0, 4, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pair;
        CMySerial port;
        ASSERT_TRUE(port.Open(pair.Path(), 9600));
        ASSERT_TRUE(port.SetTimeouts(c.readConstantMs));
        pair.Send(c.sentBefore);
        const auto start = Clock::now();
        EXPECT_EQ(ReadString(port, c.capacity), c.sentBefore.substr(0, c.expectedBytes));
        const long long elapsed = MsSince(start);
        EXPECT_GE(elapsed, c.minMs);
        EXPECT_LT(elapsed, c.maxMs);
    }
}

TEST(SerialIo, GapOfMoreThan100MsSplitsReads)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    pair.Send("first");
    auto late = std::async(std::launch::async, [&pair] {
        std::this_thread::sleep_for(600ms);
        pair.Send("second");
    });
    EXPECT_EQ(ReadString(port, 2048), "first");
    late.get();
    EXPECT_EQ(ReadString(port, 2048), "second");
}

// One Read gathers a burst; each part of it keeps the moment it came in.
// The gap between the parts is well under the 100 ms that ends a Read, and
// the bounds on the gap seen leave room for a loaded machine's scheduling.
TEST(SerialIo, EachByteKeepsWhenItCameInWithinARead)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    EXPECT_FALSE(port.ArrivalOf(0));
    EXPECT_FALSE(port.LastWriteEnd());
    // On a loaded machine the reader may only start after both parts are in, and one system
    // read then takes them together; that attempt shows nothing, so it is made again.
    Clock::time_point before;
    std::optional<Clock::time_point> head, lastOfHead, tail;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port.Close();
        ASSERT_TRUE(port.Open(pair.Path(), 9600));
        before = Clock::now();
        auto sender = std::async(std::launch::async, [&pair] {
            pair.Send("head");
            std::this_thread::sleep_for(40ms);
            pair.Send("tail");
        });
        std::string received = ReadString(port, 2048);
        sender.get();
        if (received.size() < 8)
            received += ReadString(port, 2048);
        ASSERT_EQ(received, "headtail");
        head = port.ArrivalOf(0);
        lastOfHead = port.ArrivalOf(3);
        tail = port.ArrivalOf(4);
        ASSERT_TRUE(head && lastOfHead && tail);
        if (*tail != *head)
            break;
    }
    EXPECT_EQ(*head, *lastOfHead) << "one system read took the whole first part";
    EXPECT_GE(*head, before);
    const auto gap = std::chrono::duration_cast<milliseconds>(*tail - *head).count();
    EXPECT_GE(gap, 35);
    EXPECT_LT(gap, 2000);
    EXPECT_FALSE(port.ArrivalOf(8)) << "not delivered yet";

    const std::string line = "$PSRF101\r\n";
    ASSERT_EQ(port.Write(line.data(), line.size()), line.size());
    const auto afterWrite = Clock::now();
    ASSERT_TRUE(port.LastWriteEnd());
    EXPECT_LE(*port.LastWriteEnd(), afterWrite);
    EXPECT_GE(*port.LastWriteEnd(), *tail);

    port.Close();
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    EXPECT_FALSE(port.ArrivalOf(0)) << "a new stream after Open";
}

TEST(SerialIo, ReadOfSteadyTrickleEndsAtTotalTimeout)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop) {
            pair.Send("x");
            std::this_thread::sleep_for(10ms);
        }
    });
    const auto start = Clock::now();
    const std::size_t received = ReadString(port, 300).size();
    const long long elapsed = MsSince(start);
    stop = true;
    trickle.join();
    EXPECT_GT(received, 0u);
    EXPECT_LT(received, 300u);
    // Without the total time-out the read would go on as long as the bytes keep coming.
    EXPECT_LT(elapsed, 1500);
}

TEST(SerialIo, BytesArePassedThroughUnchanged)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    const std::string bytes("a\0b\r\n\x11\x13\xff\0", 9);
    pair.Send(bytes);
    EXPECT_EQ(ReadString(port, 64), bytes);
    EXPECT_EQ(port.Write(bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(pair.Receive(200ms), bytes);
}

TEST(SerialIo, InputQueuedBeforeWriteIsStillRead)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    pair.Send("$GPGGA queued");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(port.Write("AT\r\n", 4), 4u);
    EXPECT_EQ(ReadString(port, 64), "$GPGGA queued");
    EXPECT_EQ(pair.Receive(200ms), "AT\r\n");
}

TEST(SerialIo, HungUpLineWaitsLikeSilentLine)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    pair.HangUp();
    const auto start = Clock::now();
    char buffer[300];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    EXPECT_GE(MsSince(start), 300) << "a read on a dead line returned early; a reading loop would spin";
    EXPECT_EQ(port.Write("AT\r\n", 4), 0u);
    EXPECT_TRUE(port.IsOpen());
}

// The reader learns that the line is gone, with the reason, from the read that found it so;
// a silent line is not lost, and the next Open starts afresh. An exchange on a lost port
// gives up after one pass instead of repeating to its limit (30 s here).
TEST(SerialIo, HangUpMarksThePortLostUntilTheNextOpen)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    char buffer[64];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(port.Lost());
    EXPECT_EQ(port.LostReason(), "");

    pair.HangUp();
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(port.Lost());
    EXPECT_EQ(port.LostReason(), "the device hung up");
    const auto start = Clock::now();
    EXPECT_FALSE(port.SendAndExpect("AT", "OK", 30));
    EXPECT_LT(MsSince(start), 20000) << "an exchange on a lost port ran to its limit";

    port.Close();
    Pty next;
    ASSERT_TRUE(port.Open(next.Path(), 9600));
    EXPECT_FALSE(port.Lost());
    EXPECT_EQ(port.LostReason(), "");
    next.Send("$GPGGA");
    EXPECT_EQ(ReadString(port, 64), "$GPGGA");
    EXPECT_FALSE(port.Lost());
}

// Close on one thread while another waits in a read: the read returns 0 at once and the
// descriptor is released only after it has left. The bound on the wake-up is generous for
// a loaded machine; the normal figure is well below a millisecond.
TEST(SerialClose, CloseEndsBlockedReadAtOnce)
{
    Pty pair;
    CMySerial port;
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        ASSERT_TRUE(port.Open(pair.Path(), 9600));
        std::promise<Clock::time_point> returned;
        std::size_t received = 99;
        std::thread reader([&] {
            char buffer[2048];
            received = port.Read(buffer, sizeof buffer);
            returned.set_value(Clock::now());
        });
        std::this_thread::sleep_for(30ms);
        const auto closing = Clock::now();
        port.Close();
        const auto readEnd = returned.get_future().get();
        reader.join();
        EXPECT_EQ(received, 0u);
        EXPECT_FALSE(port.IsOpen());
        EXPECT_LT(std::chrono::duration_cast<milliseconds>(readEnd - closing).count(), 1000);
    }
}

TEST(SerialClose, CloseEndsBlockedWrite)
{
    Pty pair;
    CMySerial port;
    ASSERT_TRUE(port.Open(pair.Path(), 9600));
    // Nobody reads the other side, so the write blocks once the terminal's buffers are full.
    const std::string big(1 << 20, 'x');
    auto writer = std::async(std::launch::async, [&] { return port.Write(big.data(), big.size()); });
    ASSERT_EQ(writer.wait_for(300ms), std::future_status::timeout);
    const auto closing = Clock::now();
    port.Close();
    EXPECT_EQ(writer.get(), 0u);
    EXPECT_LT(MsSince(closing), 1000);
}

}  // namespace
