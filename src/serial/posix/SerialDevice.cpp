#include "serial/SerialDevice.h"

#include "serial/posix/PortHandle.h"
#include "serial/posix/PortHolder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace vantrel {

struct SerialDevice::Port {
    PortHandle handle;
};

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Opened {
    int fd = -1;
    int error = 0;
    std::string text;
};

Opened Failure(int error, std::string text = {})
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
Opened ConfigureLine(int fd, std::uint32_t baud, int dataBits, int stopBits)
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

// Why a line is lost: a hang-up shows as an empty read, a poll without input,
// or EIO; a device that went away as ENXIO or ENODEV.
std::string LostReason(int error)
{
    if (error == EIO)
        return "the device hung up";
    if (error == ENXIO || error == ENODEV)
        return "the device is gone";
    return std::error_code(error, std::generic_category()).message();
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

Opened OpenConfigured(const std::string& path, std::uint32_t baud, int dataBits, int stopBits)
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
    Opened result = ConfigureLine(fd, baud, dataBits, stopBits);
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
        if (WaitFor(use, 0, true, std::min(deadline, Clock::now() + SerialDevice::kDrainCheckPeriod)) == Wait::Woken)
            return false;
    }
}

}  // namespace

SerialDevice::SerialDevice() : m_port(std::make_unique<Port>())
{
}

SerialDevice::~SerialDevice()
{
    if (IsOpen())
        Close();
}

SerialDevice::OpenResult SerialDevice::Open(const std::string& portName, std::uint32_t baud, int dataBits,
                                            int stopBits)
{
    Opened result = OpenConfigured(DevicePath(portName), baud, dataBits, stopBits);
    if (result.error == EBUSY)
        result.text = BusyText(DevicePath(portName));
    if (result.fd < 0)
        return {false, result.error, result.text};
    const int error = m_port->handle.Adopt(result.fd);
    if (error != 0) {
        ::ioctl(result.fd, TIOCNXCL);
        ::close(result.fd);
        const Opened failed = Failure(error);
        return {false, failed.error, failed.text};
    }
    return {true, 0, {}};
}

bool SerialDevice::IsOpen() const
{
    return m_port->handle.IsOpen();
}

void SerialDevice::Close()
{
    m_port->handle.Close();
}

SerialDevice::WriteResult SerialDevice::Write(const char* data, std::size_t count)
{
    PortHandle::Use use(m_port->handle);
    if (!use || data == nullptr)
        return {};
    ::tcflush(use.PortFd(), TCOFLUSH);
    const auto deadline = WriteDeadline(count);
    std::size_t written = 0;
    while (written < count) {
        const Wait wait = WaitFor(use, POLLOUT, false, deadline);
        if (wait == Wait::Timeout)
            break;
        if (wait != Wait::Ready)
            return {};
        const ssize_t n = ::write(use.PortFd(), data + written, count - written);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return {};
    }
    std::size_t unsent = 0;
    if (!WaitDrained(use, deadline, unsent))
        return {};
    return {written - std::min(unsent, written), true};
}

SerialDevice::ReadResult SerialDevice::Read(char* buffer, std::size_t capacity, milliseconds totalConstant,
                                            const ArrivalMark& arrived, Clock::time_point notAfter)
{
    PortHandle::Use use(m_port->handle);
    if (!use || buffer == nullptr || capacity == 0)
        return {};
    const auto totalDeadline = std::min(ReadDeadline(capacity, totalConstant), notAfter);
    auto deadline = totalDeadline;
    ReadResult result;
    while (result.received < capacity) {
        const bool lineDead = !result.lostReason.empty();
        const Wait wait = WaitFor(use, POLLIN, lineDead, deadline);
        if (wait == Wait::Timeout)
            break;
        if (wait == Wait::Woken)
            return {0, result.lostReason};
        if (wait == Wait::Failed) {
            result.lostReason = LostReason(EIO);
            continue;
        }
        const ssize_t n = ::read(use.PortFd(), buffer + result.received, capacity - result.received);
        if (n > 0) {
            arrived(result.received);
            result.received += static_cast<std::size_t>(n);
            deadline = std::min(totalDeadline, Clock::now() + kReadIntervalTimeout);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            result.lostReason = LostReason(n == 0 ? EIO : errno);
        }
    }
    return result;
}

} // namespace vantrel
