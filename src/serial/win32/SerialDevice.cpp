#include "serial/SerialDevice.h"

#include "platform/win32/SystemMessage.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <mutex>

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::array<std::uint32_t, 14> kBaudRates{1200,   1800,   2400,   4800,   9600,   19200,  38400,
                                                   57600,  115200, 230400, 460800, 500000, 576000, 921600};

// COM1..COM9 open by name; \\.\ opens every port, COM10 and above too.
std::string DevicePath(const std::string& portName)
{
    if (portName.find('\\') != std::string::npos)
        return portName;
    return "\\\\.\\" + portName;
}

// The name of the object that marks a port as this station's: wine opens a
// port for any number of programs whatever the share mode, so the station's
// programs also keep one another out through a named object of the session.
std::string ClaimName(const std::string& portName)
{
    std::string name = portName.rfind("\\\\.\\", 0) == 0 ? portName.substr(4) : portName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
        return c == '\\' ? '_' : static_cast<char>(std::toupper(c));
    });
    return "Local\\vantrel-port-" + name;
}

int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        // Ports open for one program at a time: a second open is refused so.
        return EBUSY;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    default:
        return EIO;
    }
}

// Raw bytes, no parity, no flow control, DTR low, RTS high.
bool ConfigureLine(HANDLE port, std::uint32_t baud, int dataBits, int stopBits)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb))
        return false;
    dcb.BaudRate = baud;
    dcb.ByteSize = static_cast<BYTE>(dataBits);
    dcb.StopBits = stopBits == 0 ? ONESTOPBIT : stopBits == 1 ? ONE5STOPBITS : TWOSTOPBITS;
    dcb.Parity = NOPARITY;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    return SetCommState(port, &dcb) != 0;
}

// A read that ends after waitMs in all, with what came until then: wine
// keeps only such total time-outs (an interval of MAXDWORD, "return what is
// waiting", never returns there), so the 100 ms interval after a burst is
// counted here, as on Linux.
COMMTIMEOUTS Timeouts(DWORD waitMs)
{
    return {0, 0, std::clamp<DWORD>(waitMs, 1, MAXDWORD - 1), static_cast<DWORD>(SerialDevice::kWritePerByte.count()),
            static_cast<DWORD>(SerialDevice::kWriteConstant.count())};
}

// How long the rest of a burst may take to be read once its first byte is in.
constexpr DWORD kBurstRestMs = 1;
// How long past its own time-out an operation is waited for before it is cancelled.
constexpr DWORD kOverdueMs = 2000;

DWORD MsUntil(Clock::time_point deadline)
{
    const auto remaining = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    return remaining <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(remaining, MAXDWORD - 1));
}

// Opens and sets up the port; INVALID_HANDLE_VALUE, with why in `failure`, when it cannot.
HANDLE OpenPort(const std::string& portName, std::uint32_t baud, int dataBits, int stopBits,
                SerialDevice::OpenResult& failure)
{
    // Share mode 0: the port is this program's alone while open.
    const HANDLE handle = CreateFileA(DevicePath(portName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const int code = ErrnoOf(error);
        failure = {false, code, code == EBUSY ? "the port is in use" : SystemMessage(error)};
        return INVALID_HANDLE_VALUE;
    }
    if (GetFileType(handle) != FILE_TYPE_CHAR || !ConfigureLine(handle, baud, dataBits, stopBits)) {
        CloseHandle(handle);
        failure = {false, EINVAL, "not a serial port, or it refused the line settings"};
        return INVALID_HANDLE_VALUE;
    }
    PurgeComm(handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    return handle;
}

} // namespace

// The port's handle and the event that Close sets, shared between the
// closing thread and those inside the port, as the Linux form shares its
// descriptors: a blocked read or write is overlapped and waits on both, and
// the handles live until the last thread has left.
struct SerialDevice::Port {
    std::mutex mutex;
    std::condition_variable allLeft;
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE stop = nullptr;
    HANDLE claim = nullptr;
    int users = 0;
    bool closing = false;
    // The time-outs are the port's, not the operation's: set and started together.
    std::mutex timeoutsMutex;

    class Use {
    public:
        explicit Use(Port& port) : m_port(port)
        {
            std::lock_guard lock(m_port.mutex);
            if (m_port.handle == INVALID_HANDLE_VALUE || m_port.closing)
                return;
            ++m_port.users;
            m_handle = m_port.handle;
            m_stop = m_port.stop;
        }
        ~Use()
        {
            if (m_handle == INVALID_HANDLE_VALUE)
                return;
            std::lock_guard lock(m_port.mutex);
            if (--m_port.users == 0)
                m_port.allLeft.notify_all();
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE; }
        HANDLE Handle() const { return m_handle; }
        HANDLE Stop() const { return m_stop; }

    private:
        Port& m_port;
        HANDLE m_handle = INVALID_HANDLE_VALUE;
        HANDLE m_stop = nullptr;
    };

    // Starts an overlapped operation under these time-outs and waits for it
    // or for Close. False when Close ended it; `done` and `error` say how it ended.
    bool Run(const Use& use, const COMMTIMEOUTS& timeouts, bool write, void* data, DWORD count, DWORD& done,
             DWORD& error)
    {
        OVERLAPPED overlapped{};
        overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!overlapped.hEvent) {
            error = GetLastError();
            return true;
        }
        BOOL started = FALSE;
        {
            std::lock_guard lock(timeoutsMutex);
            COMMTIMEOUTS settings = timeouts;
            SetCommTimeouts(use.Handle(), &settings);
            started = write ? WriteFile(use.Handle(), data, count, nullptr, &overlapped)
                            : ReadFile(use.Handle(), data, count, nullptr, &overlapped);
        }
        error = started ? ERROR_SUCCESS : GetLastError();
        bool stopped = false;
        if (started || error == ERROR_IO_PENDING) {
            // The port's own time-out ends the operation; should it not (a
            // driver that keeps none), the wait ends it a little later.
            const std::uint64_t ownMs =
                write ? std::uint64_t{count} * timeouts.WriteTotalTimeoutMultiplier + timeouts.WriteTotalTimeoutConstant
                      : timeouts.ReadTotalTimeoutConstant;
            const DWORD boundMs = static_cast<DWORD>(std::min<std::uint64_t>(ownMs + kOverdueMs, MAXDWORD - 1));
            const HANDLE events[2] = {overlapped.hEvent, use.Stop()};
            const DWORD waited = WaitForMultipleObjects(2, events, FALSE, boundMs);
            if (waited != WAIT_OBJECT_0) {
                CancelIoEx(use.Handle(), &overlapped);
                stopped = waited != WAIT_TIMEOUT;
            }
            error = GetOverlappedResult(use.Handle(), &overlapped, &done, TRUE) ? ERROR_SUCCESS : GetLastError();
            if (waited == WAIT_TIMEOUT && error == ERROR_OPERATION_ABORTED)
                error = ERROR_TIMEOUT;
        }
        CloseHandle(overlapped.hEvent);
        return !stopped;
    }

    // Waits out the time, or until Close; false when Close ended it.
    static bool Pause(const Use& use, DWORD ms) { return WaitForSingleObject(use.Stop(), ms) != WAIT_OBJECT_0; }
};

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
    if (std::find(kBaudRates.begin(), kBaudRates.end(), baud) == kBaudRates.end())
        return {false, EINVAL, "unsupported baud rate " + std::to_string(baud)};
    if (dataBits < 5 || (stopBits == 1 && dataBits != 5))
        return {false, EINVAL, "unsupported character format"};
    const HANDLE claim = CreateMutexA(nullptr, FALSE, ClaimName(portName).c_str());
    if (claim && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(claim);
        return {false, EBUSY, "the port is in use"};
    }
    OpenResult result;
    const HANDLE handle = OpenPort(portName, baud, dataBits, stopBits, result);
    const HANDLE stop = handle != INVALID_HANDLE_VALUE ? CreateEventA(nullptr, TRUE, FALSE, nullptr) : nullptr;
    if (!stop) {
        if (handle != INVALID_HANDLE_VALUE) {
            result = {false, EIO, SystemMessage(GetLastError())};
            CloseHandle(handle);
        }
        if (claim)
            CloseHandle(claim);
        return result;
    }
    std::lock_guard lock(m_port->mutex);
    m_port->handle = handle;
    m_port->stop = stop;
    m_port->claim = claim;
    m_port->closing = false;
    return {true, 0, {}};
}

bool SerialDevice::IsOpen() const
{
    std::lock_guard lock(m_port->mutex);
    return m_port->handle != INVALID_HANDLE_VALUE && !m_port->closing;
}

void SerialDevice::Close()
{
    std::unique_lock lock(m_port->mutex);
    if (m_port->handle == INVALID_HANDLE_VALUE || m_port->closing)
        return;
    m_port->closing = true;
    SetEvent(m_port->stop);
    CancelIoEx(m_port->handle, nullptr);
    m_port->allLeft.wait(lock, [this] { return m_port->users == 0; });
    CloseHandle(m_port->handle);
    CloseHandle(m_port->stop);
    if (m_port->claim)
        CloseHandle(m_port->claim);
    m_port->handle = INVALID_HANDLE_VALUE;
    m_port->stop = nullptr;
    m_port->claim = nullptr;
    m_port->closing = false;
}

SerialDevice::WriteResult SerialDevice::Write(const char* data, std::size_t count)
{
    const Port::Use use(*m_port);
    if (!use || data == nullptr)
        return {};
    PurgeComm(use.Handle(), PURGE_TXABORT | PURGE_TXCLEAR);
    const auto deadline = WriteDeadline(count);
    DWORD written = 0;
    DWORD error = ERROR_SUCCESS;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(count, MAXDWORD));
    if (!m_port->Run(use, Timeouts(1), true, const_cast<char*>(data), size, written, error))
        return {};
    if (error != ERROR_SUCCESS && error != ERROR_TIMEOUT)
        return {};
    // Done when the line has sent its queue, as on Linux: otherwise the purge
    // of the next write would discard bytes still waiting.
    for (;;) {
        COMSTAT status{};
        DWORD errors = 0;
        if (!ClearCommError(use.Handle(), &errors, &status) || status.cbOutQue == 0)
            return {written, true};
        if (Clock::now() >= deadline)
            return {written - std::min<DWORD>(status.cbOutQue, written), true};
        if (!Port::Pause(use, static_cast<DWORD>(kDrainCheckPeriod.count())))
            return {};
    }
}

SerialDevice::ReadResult SerialDevice::Read(char* buffer, std::size_t capacity, milliseconds totalConstant,
                                            const ArrivalMark& arrived, Clock::time_point notAfter)
{
    const Port::Use use(*m_port);
    if (!use || buffer == nullptr || capacity == 0)
        return {};
    const auto totalDeadline = std::min(ReadDeadline(capacity, totalConstant), notAfter);
    auto deadline = totalDeadline;
    ReadResult result;
    while (result.received < capacity) {
        const DWORD waitMs = MsUntil(deadline);
        if (waitMs == 0)
            break;
        if (!result.lostReason.empty()) {
            // A lost line waits out its time like a silent one.
            if (!Port::Pause(use, waitMs))
                return {0, result.lostReason};
            break;
        }
        // The first byte of a burst as it comes, so that its arrival is known
        // as the Linux form knows a system read's; then the rest waiting.
        DWORD got = 0;
        DWORD error = ERROR_SUCCESS;
        if (!m_port->Run(use, Timeouts(waitMs), false, buffer + result.received, 1, got, error))
            return {0, result.lostReason};
        if (got == 0) {
            if (error != ERROR_SUCCESS && error != ERROR_TIMEOUT)
                result.lostReason = SystemMessage(error);
            continue;
        }
        arrived(result.received);
        result.received += got;
        const DWORD room = static_cast<DWORD>(std::min<std::size_t>(capacity - result.received, MAXDWORD));
        if (room > 0) {
            if (!m_port->Run(use, Timeouts(kBurstRestMs), false, buffer + result.received, room, got, error))
                return {0, result.lostReason};
            result.received += got;
        }
        deadline = std::min(totalDeadline, Clock::now() + kReadIntervalTimeout);
    }
    return result;
}

} // namespace vantrel
