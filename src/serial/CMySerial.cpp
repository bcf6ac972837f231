#include "serial/CMySerial.h"

#include "serial/DeviceTable.h"
#include "serial/PortHolder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Time-outs of the port (the station's fixed set).
constexpr milliseconds kReadIntervalTimeout{100};
constexpr milliseconds kReadPerByte{1};
constexpr milliseconds kWritePerByte{100};
constexpr milliseconds kWriteConstant{2000};
// How often a write looks whether the device has sent its queue.
constexpr milliseconds kDrainCheckPeriod{10};
constexpr milliseconds kLinePause{100};
constexpr std::size_t kReadTextCapacity = 2048;

struct OpenResult {
    int fd = -1;
    int error = 0;
    std::string text;
};

OpenResult Failure(int error, std::string text = {})
{
    if (text.empty())
        text = std::generic_category().message(error);
    return {-1, error, std::move(text)};
}

std::string DevicePath(const std::string& portName)
{
    if (portName.find('/') != std::string::npos)
        return portName;
    return "/dev/" + portName;
}

bool BaudConstant(std::uint32_t baud, speed_t& speed)
{
    struct Rate {
        std::uint32_t baud;
        speed_t speed;
    };
    static constexpr std::array<Rate, 14> kRates{{
        {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
        {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000},
        {921600, B921600},
    }};
    for (const Rate& rate : kRates) {
        if (rate.baud == baud) {
            speed = rate.speed;
            return true;
        }
    }
    return false;
}

bool CharacterSize(int dataBits, tcflag_t& size)
{
    switch (dataBits) {
    case 5: size = CS5; return true;
    case 6: size = CS6; return true;
    case 7: size = CS7; return true;
    case 8: size = CS8; return true;
    default: return false;  // 4 data bits: no terminal driver here offers them
    }
}

// Stop-bits code 0 is one stop bit, 2 is two. A UART sends one and a half (code 1) only with
// five data bits, where the two-stop-bit setting means exactly that.
bool StopBitsFlag(int stopBits, int dataBits, tcflag_t& flag)
{
    if (stopBits == 0) {
        flag = 0;
        return true;
    }
    if (stopBits == 2 || dataBits == 5) {
        flag = CSTOPB;
        return true;
    }
    return false;
}

// Raw bytes, no parity, no flow control, receiver on, modem status lines ignored.
OpenResult ConfigureLine(int fd, std::uint32_t baud, int dataBits, int stopBits)
{
    speed_t speed{};
    if (!BaudConstant(baud, speed))
        return Failure(EINVAL, "unsupported baud rate " + std::to_string(baud));
    tcflag_t size{};
    tcflag_t stop{};
    if (!CharacterSize(dataBits, size) || !StopBitsFlag(stopBits, dataBits, stop))
        return Failure(EINVAL, "unsupported character format");

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        const int error = errno;
        return error == ENOTTY ? Failure(ENOTTY, "not a serial port") : Failure(error);
    }
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | CRTSCTS);
    tio.c_cflag |= size | stop | CLOCAL | CREAD;
    // With O_NONBLOCK an empty queue reads as EAGAIN, so a read of 0 means the line hung up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return Failure(errno);
    // tcsetattr succeeds when any part of the change was applied: make sure the rate was.
    termios applied{};
    if (::tcgetattr(fd, &applied) != 0 || ::cfgetospeed(&applied) != speed)
        return Failure(EINVAL, "the device refused baud rate " + std::to_string(baud));
    return {fd, 0, {}};
}

// DTR low, RTS high. Pseudo-terminals and some adapters have no modem lines; they then
// refuse these requests, which changes nothing about the data path.
void SetModemLines(int fd)
{
    const int dtr = TIOCM_DTR;
    const int rts = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &dtr);
    ::ioctl(fd, TIOCMBIS, &rts);
}

// A busy port's refusal names who holds it where /proc shows that, so that the operator can
// end or reconfigure that program (a GPS daemon, a terminal left open).
std::string BusyText(const std::string& path)
{
    const std::string holders = PortHolder::Describe(PortHolder::Find(path));
    return holders.empty() ? "the port is in use" : "the port is in use: " + holders;
}

int OpenDevice(const std::string& path)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

OpenResult OpenConfigured(const std::string& path, std::uint32_t baud, int dataBits, int stopBits)
{
    const int fd = OpenDevice(path);
    if (fd < 0)
        return Failure(errno);
    // The lock keeps out every program that locks the same way; TIOCEXCL also keeps out
    // those that do not (it does not stop root).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Failure(EBUSY, "the port is in use") : Failure(error);
    }
    OpenResult result = ConfigureLine(fd, baud, dataBits, stopBits);
    if (result.fd < 0) {
        ::close(fd);
        return result;
    }
    SetModemLines(fd);
    ::tcflush(fd, TCIOFLUSH);
    ::ioctl(fd, TIOCEXCL);
    return result;
}

enum class Wait { Ready, Woken, Timeout, Failed };

// Waits until the port is ready for the events, the wake-up descriptor is signalled, or the
// deadline passes. With portDead set only the wake-up descriptor is watched, so a line that
// has hung up waits out its time like a silent one.
Wait WaitFor(const PortHandle::Use& use, short events, bool portDead, Clock::time_point deadline)
{
    for (;;) {
        const auto remaining = deadline - Clock::now();
        if (remaining <= Clock::duration::zero())
            return Wait::Timeout;
        // Round up, so that a wait never turns into a busy loop of zero time-outs.
        const auto timeoutMs = std::chrono::ceil<milliseconds>(remaining).count();
        std::array<pollfd, 2> fds{{{use.WakeFd(), POLLIN, 0}, {use.PortFd(), events, 0}}};
        const int ready = ::poll(fds.data(), portDead ? 1 : 2, static_cast<int>(timeoutMs));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Wait::Failed;
        if (fds[0].revents != 0)
            return Wait::Woken;
        if (ready == 0)
            continue;
        if ((fds[1].revents & events) != 0)
            return Wait::Ready;
        return Wait::Failed;
    }
}

// A write completes when the device has sent its queue, as a write on a serial line does on
// other systems; otherwise the purge of the next write would discard bytes still waiting.
// Returns false when a close woke the wait. unsent holds what was still queued at the end.
bool WaitDrained(const PortHandle::Use& use, Clock::time_point deadline, std::size_t& unsent)
{
    for (;;) {
        int queued = 0;
        if (::ioctl(use.PortFd(), TIOCOUTQ, &queued) != 0 || queued <= 0) {
            unsent = 0;
            return true;
        }
        unsent = static_cast<std::size_t>(queued);
        if (Clock::now() >= deadline)
            return true;
        if (WaitFor(use, 0, true, std::min(deadline, Clock::now() + kDrainCheckPeriod)) == Wait::Woken)
            return false;
    }
}

// A per-byte time-out for count bytes. Counts beyond 2^31 are not met in practice; the cap
// only keeps the product in range.
milliseconds ForBytes(milliseconds perByte, std::size_t count)
{
    return perByte * static_cast<std::int64_t>(std::min<std::size_t>(count, std::size_t{1} << 31));
}

std::int64_t WholeSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

CMySerial::CMySerial() = default;

CMySerial::~CMySerial()
{
    if (IsOpen())
        Close();
}

bool CMySerial::Open(const std::string& portName, std::uint32_t baud, int dataBits, int stopBits)
{
    assert(dataBits >= 4 && dataBits <= 8);
    assert(stopBits >= 0 && stopBits <= 2);
    std::lock_guard lock(m_lifeMutex);
    if (m_handle.IsOpen())
        return true;
    if (!portName.empty())
        m_portName = portName;
    OpenResult result = OpenConfigured(DevicePath(m_portName), baud, dataBits, stopBits);
    if (result.error == EBUSY)
        result.text = BusyText(DevicePath(m_portName));
    if (result.fd >= 0) {
        m_exchangesCancelled = false;
        const int error = m_handle.Adopt(result.fd);
        if (error != 0) {
            ::ioctl(result.fd, TIOCNXCL);
            ::close(result.fd);
            result = Failure(error);
        }
    }
    m_lastOpenErrno = result.error;
    m_lastOpenError = result.text;
    if (result.fd < 0)
        return false;
    m_readTotalConstantMs = 0;
    m_delivered = 0;
    {
        std::lock_guard lost(m_lostMutex);
        m_lost = false;
        m_lostReason.clear();
    }
    {
        std::lock_guard arrivals(m_arrivalMutex);
        m_arrivals.clear();
        m_lastWriteEnd.reset();
    }
    return true;
}

void CMySerial::Close()
{
    std::lock_guard lock(m_lifeMutex);
    m_handle.Close();
}

bool CMySerial::IsOpen() const
{
    return m_handle.IsOpen();
}

bool CMySerial::SetTimeouts(int readTotalConstantMs)
{
    if (readTotalConstantMs < 0 || !IsOpen())
        return false;
    m_readTotalConstantMs = readTotalConstantMs;
    return true;
}

std::size_t CMySerial::Write(const char* data, std::size_t count)
{
    PortHandle::Use use(m_handle);
    if (!use || data == nullptr)
        return 0;
    ::tcflush(use.PortFd(), TCOFLUSH);
    const auto deadline = Clock::now() + ForBytes(kWritePerByte, count) + kWriteConstant;
    std::size_t written = 0;
    while (written < count) {
        const Wait wait = WaitFor(use, POLLOUT, false, deadline);
        if (wait == Wait::Timeout)
            break;
        if (wait != Wait::Ready)
            return 0;
        const ssize_t n = ::write(use.PortFd(), data + written, count - written);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return 0;
    }
    std::size_t unsent = 0;
    if (!WaitDrained(use, deadline, unsent))
        return 0;
    {
        std::lock_guard lock(m_arrivalMutex);
        m_lastWriteEnd = Clock::now();
    }
    return written - std::min(unsent, written);
}

void CMySerial::MarkArrival(std::uint64_t offset, Clock::time_point at)
{
    std::lock_guard lock(m_arrivalMutex);
    m_arrivals.push_back({offset, at});
    if (m_arrivals.size() > kArrivalMarks)
        m_arrivals.pop_front();
}

std::optional<Clock::time_point> CMySerial::ArrivalOf(std::uint64_t offset) const
{
    std::lock_guard lock(m_arrivalMutex);
    if (m_arrivals.empty() || offset < m_arrivals.front().offset || offset >= m_delivered)
        return std::nullopt;
    // The last system read that began at or before the byte took it.
    const auto after = std::upper_bound(m_arrivals.begin(), m_arrivals.end(), offset,
                                        [](std::uint64_t value, const Arrival& a) { return value < a.offset; });
    return std::prev(after)->at;
}

std::optional<Clock::time_point> CMySerial::LastWriteEnd() const
{
    std::lock_guard lock(m_arrivalMutex);
    return m_lastWriteEnd;
}

std::size_t CMySerial::Read(char* buffer, std::size_t capacity)
{
    PortHandle::Use use(m_handle);
    if (!use || buffer == nullptr || capacity == 0)
        return 0;
    const auto totalDeadline =
        Clock::now() + milliseconds(m_readTotalConstantMs.load()) + ForBytes(kReadPerByte, capacity);
    auto deadline = totalDeadline;
    bool lineDead = false;
    std::size_t received = 0;
    while (received < capacity) {
        const Wait wait = WaitFor(use, POLLIN, lineDead, deadline);
        if (wait == Wait::Timeout)
            break;
        if (wait == Wait::Woken)
            return 0;
        if (wait == Wait::Failed) {
            MarkLost(EIO);
            lineDead = true;
            continue;
        }
        const ssize_t n = ::read(use.PortFd(), buffer + received, capacity - received);
        if (n > 0) {
            MarkArrival(m_delivered + received, Clock::now());
            received += static_cast<std::size_t>(n);
            deadline = std::min(totalDeadline, Clock::now() + kReadIntervalTimeout);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            MarkLost(n == 0 ? EIO : errno);
            lineDead = true;
        }
    }
    m_delivered += received;
    return received;
}

void CMySerial::MarkLost(int error)
{
    std::lock_guard lock(m_lostMutex);
    if (m_lost)
        return;
    // A hang-up shows as an empty read, a poll without input, or EIO; a
    // device that went away as ENXIO or ENODEV.
    if (error == EIO)
        m_lostReason = "the device hung up";
    else if (error == ENXIO || error == ENODEV)
        m_lostReason = "the device is gone";
    else
        m_lostReason = std::error_code(error, std::generic_category()).message();
    m_lost = true;
}

std::string CMySerial::LostReason() const
{
    std::lock_guard lock(m_lostMutex);
    return m_lostReason;
}

bool CMySerial::WriteLine(const char* text)
{
    if (text == nullptr)
        return false;
    std::string line(text);
    line += "\r\n";
    {
        std::lock_guard lock(m_portLock);
        Write(line.data(), line.size());
    }
    std::this_thread::sleep_for(kLinePause);
    return true;
}

std::string CMySerial::ReadText()
{
    std::string text(kReadTextCapacity, '\0');
    std::size_t received = 0;
    {
        std::lock_guard lock(m_portLock);
        const std::uint64_t offset = m_delivered;
        received = Read(text.data(), text.size());
        if (m_streamTap && received > 0)
            m_streamTap(offset, std::string_view(text.data(), received));
    }
    text.resize(received);
    return text;
}

std::string CMySerial::Query(const std::string& command)
{
    WriteLine(command.c_str());
    std::lock_guard lock(m_portLock);
    const std::uint64_t offset = m_delivered;
    std::string reply = ReadText();
    if (m_replyTap && !reply.empty())
        m_replyTap(offset, reply);
    return reply;
}

void CMySerial::SetReplyTap(ReplyTap tap)
{
    std::lock_guard lock(m_portLock);
    m_replyTap = std::move(tap);
}

void CMySerial::SetStreamTap(StreamTap tap)
{
    std::lock_guard lock(m_portLock);
    m_streamTap = std::move(tap);
}

bool CMySerial::SendAndExpect(const std::string& command, const std::string& expected, std::int32_t limitSeconds)
{
    const std::int64_t start = WholeSeconds();
    for (;;) {
        std::string reply;
        {
            // Held across write, pause and read, so no other thread takes the reply away.
            std::lock_guard lock(m_portLock);
            reply = Query(command);
        }
        if (reply.find(expected) != std::string::npos)
            return true;
        if (WholeSeconds() - start > limitSeconds || m_exchangesCancelled || m_lost)
            return false;
    }
}

void CMySerial::CancelExchanges()
{
    m_exchangesCancelled = true;
}

std::string CMySerial::PortName() const
{
    std::lock_guard lock(m_lifeMutex);
    return m_portName;
}

int CMySerial::LastOpenErrno() const
{
    std::lock_guard lock(m_lifeMutex);
    return m_lastOpenErrno;
}

std::string CMySerial::LastOpenError() const
{
    std::lock_guard lock(m_lifeMutex);
    return m_lastOpenError;
}

std::vector<std::string> CMySerial::ListComPorts()
{
    return DeviceTable().ComPorts();
}

std::vector<std::string> CMySerial::ListVirtualGpsPorts()
{
    return DeviceTable().VirtualGpsPorts();
}

std::vector<std::string> CMySerial::ListVirtualPairPorts()
{
    return DeviceTable().VirtualPairPorts();
}

std::string CMySerial::DescribePort(const std::string& port)
{
    return DeviceTable().Describe(port).Summary();
}
