#pragma once
// The byte port under CMySerial: open with the station's line settings,
// reads and writes with its fixed time-outs, and a Close from another thread
// that ends a blocked Read or Write at once. The Linux form is in posix/, the
// Windows form in win32/; CMySerial builds the line dialogue on either.
//
// Time-outs: a Read of n bytes returns when n bytes are in, 100 ms after the
// last byte of a burst, or after n ms plus the read constant in all. A Write
// of n bytes may take 100 ms per byte + 2 s.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vantrel {

class SerialDevice {
public:
    struct OpenResult {
        bool opened = false;
        int error = 0;    // an errno value: EBUSY for a port in use, EACCES without the right
        std::string text; // why, for a person; names who holds a busy port where the system tells
    };
    struct WriteResult {
        std::size_t sent = 0; // handed to the line and sent by it
        bool ended = false;   // the line has sent what it took (the write did not fail or stop)
    };
    struct ReadResult {
        std::size_t received = 0;
        std::string lostReason; // set when the read found the line gone
    };
    // Told the buffer index of the first byte of each system read, as it returns.
    using ArrivalMark = std::function<void(std::size_t index)>;

    // The station's fixed time-outs, the same on every system.
    static constexpr std::chrono::milliseconds kReadIntervalTimeout{100};
    static constexpr std::chrono::milliseconds kReadPerByte{1};
    static constexpr std::chrono::milliseconds kWritePerByte{100};
    static constexpr std::chrono::milliseconds kWriteConstant{2000};
    // How often a write looks whether the line has sent its queue.
    static constexpr std::chrono::milliseconds kDrainCheckPeriod{10};
    // When a read of `capacity` bytes, or a write of `count`, starting now has had its time.
    static std::chrono::steady_clock::time_point ReadDeadline(std::size_t capacity,
                                                              std::chrono::milliseconds totalConstant);
    static std::chrono::steady_clock::time_point WriteDeadline(std::size_t count);

    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // A port name without '/' (Linux) or '\' (Windows) names a system port
    // (ttyUSB0, COM5); another is a path.
    OpenResult Open(const std::string& portName, std::uint32_t baud, int dataBits, int stopBits);
    bool IsOpen() const;
    // Wakes every thread inside the port, waits until they have left, closes it.
    void Close();
    // Discards output not yet sent, then writes.
    WriteResult Write(const char* data, std::size_t count);
    // Nothing (0) when a Close ended the wait. A line that has hung up or
    // failed waits out the time like a silent one, and says why it is lost.
    // The read ends by `notAfter` whatever its time-outs would allow.
    ReadResult Read(char* buffer, std::size_t capacity, std::chrono::milliseconds totalConstant,
                    const ArrivalMark& arrived,
                    std::chrono::steady_clock::time_point notAfter = std::chrono::steady_clock::time_point::max());

private:
    struct Port;
    std::unique_ptr<Port> m_port;
};

} // namespace vantrel
