#pragma once

#include "serial/SerialDevice.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// One serial port of the station (GPS, Main or PAIR): blocking byte input and output with
// fixed line settings (raw, no parity, no flow control, DTR low, RTS high) and fixed
// time-outs, the line dialogue built on them, and the discovery of the ports present.
//
// A port name without '/' opens /dev/NAME (ttyUSB0, ttyS0); a name with '/' opens that path
// (pseudo-terminals, /dev/serial/by-id/...). Only terminals are accepted.
//
// Time-outs: a Read of n bytes returns when n bytes are in, 100 ms after the last byte of a
// burst, or after n ms plus the read constant in all (0 bytes on a silent line). A Write of
// n bytes may take 100 ms per byte + 2 s. A line that has hung up or failed behaves like a
// silent one, so loops above never spin on a dead port; the Read that finds it so marks the
// port lost (Lost, LostReason) until the next successful Open, so that a reader can end.
//
// Threads: Open, Close, Read and Write take no port lock; Close from one thread ends a Read
// or Write blocked on another at once (it returns 0). The line operations take the
// recursive port lock, which serialises single exchanges between the reading loop and the
// user-interface thread.
class CMySerial {
public:
    CMySerial();
    virtual ~CMySerial();
    CMySerial(const CMySerial&) = delete;
    CMySerial& operator=(const CMySerial&) = delete;

    // True when the port is open afterwards. On an open port nothing changes and the result
    // is true. An empty name reuses the stored one. dataBits 4..8 and stopBits 0 (one),
    // 1 (one and a half) or 2 (two) are the caller's contract; combinations the terminal
    // cannot do, and baud rates outside the standard ones from 1200 to 921600, fail.
    bool Open(const std::string& portName, std::uint32_t baud, int dataBits = 8, int stopBits = 0);
    void Close();
    bool IsOpen() const;
    // The read total constant added to each Read's 1 ms per byte; Open sets 0.
    bool SetTimeouts(int readTotalConstantMs);
    // Discards output not yet sent, then writes; the count sent, 0 on failure or when closed.
    std::size_t Write(const char* data, std::size_t count);
    // The count received, 0 when nothing came, on failure, or when closed during the wait; the
    // wait ends by `notAfter` at the latest.
    std::size_t Read(char* buffer, std::size_t capacity,
                     std::chrono::steady_clock::time_point notAfter = std::chrono::steady_clock::time_point::max());
    // True once a Read found that the device hung up or is gone (the peer of a
    // pseudo-terminal ended, a USB adapter was pulled): no byte will come any
    // more until the port is opened again. Open clears it.
    bool Lost() const { return m_lost; }
    // Why the port was lost ("the device hung up", "the device is gone" or
    // the system's text); empty while it is not.
    std::string LostReason() const;

    // Sends the text followed by CR LF and pauses 100 ms; false only for a null text.
    bool WriteLine(const char* text);
    // What one Read of up to 2048 bytes delivered; the bytes are kept as received, NULs too.
    std::string ReadText();
    // WriteLine of the command, then ReadText. The input waiting before the command is written
    // is read and dropped first: only what comes after it can answer it.
    std::string Query(const std::string& command);
    // Repeats Query of the command until one reply contains the expected text (true) or the
    // limit has passed on the steady clock (false): no read outlasts it. A limit of 0 or
    // less makes one pass. A lost port ends it after the pass that found it so (false). Awaiting
    // "OK", a reply whose ERROR comes first refuses the command.
    bool SendAndExpect(const std::string& command, const std::string& expected, std::int32_t limitSeconds);
    // Drops the input waiting, as Query does, and writes the bytes once as they are (no line
    // end added; none when empty), then reads
    // until `complete` finds what it waits for in all that came in since (true), or more
    // than `limit` has passed, the port is lost or exchanges are cancelled (false). What
    // came in is left in `received` (its last 64 KiB). The port lock is held throughout, so
    // the reading loop takes none of it; each read reaches the reply tap as Query's do.
    using Awaited = std::function<bool(std::string_view received)>;
    bool SendAndAwait(std::string_view bytes, const Awaited& complete, std::chrono::milliseconds limit,
                      std::string& received);
    // Told of every non-empty reply that Query reads, with the count of bytes the port had
    // delivered since it was opened before that reply. The reply bytes never reach the
    // reader of the stream (the reading loop); the tap lets a caller account for them.
    // Called with the port lock held, on the thread of the exchange.
    using ReplyTap = std::function<void(std::uint64_t offset, const std::string& reply)>;
    void SetReplyTap(ReplyTap tap);
    // Told of every non-empty text that ReadText delivers, the reading loop's
    // and the exchanges' replies alike, with its stream offset: one caller
    // sees the whole stream in order, each byte once. Called with the port
    // lock held, on the thread of the read; it must not read the port.
    using StreamTap = std::function<void(std::uint64_t offset, std::string_view text)>;
    void SetStreamTap(StreamTap tap);
    // Bytes delivered by Read since the last successful Open.
    std::uint64_t Delivered() const { return m_delivered; }
    // When the byte at `offset` of the stream (counted as Delivered counts)
    // came in: the moment the system read that took it from the line
    // returned, on the steady clock. A Read gathers many such reads, so this
    // is finer than the moment the Read returned. None for a byte not
    // delivered yet, or one of the oldest that are no longer remembered.
    std::optional<std::chrono::steady_clock::time_point> ArrivalOf(std::uint64_t offset) const;
    // When the last Write had handed its last byte to the line (the output
    // drained), on the steady clock; none before the first since Open.
    std::optional<std::chrono::steady_clock::time_point> LastWriteEnd() const;
    // Makes an exchange in progress, and every later one, give up after its
    // current pass, until the next successful Open. Used when the window
    // closes: nobody waits for a reply any longer.
    void CancelExchanges();

    std::string PortName() const;
    // The reason the last failed Open gave (errno and its text); 0 and empty after a
    // successful Open.
    int LastOpenErrno() const;
    std::string LastOpenError() const;

    static std::vector<std::string> ListComPorts();
    static std::vector<std::string> ListVirtualGpsPorts();
    static std::vector<std::string> ListVirtualPairPorts();
    // One line on the port for a person (description, ids, serial number,
    // location, by-id name); empty for a port the system tells nothing of.
    static std::string DescribePort(const std::string& port);

private:
    // A flood of input is dropped no further than this many full reads.
    static constexpr int kMaxDropReads = 64;
    // A Read of up to `capacity` bytes (ReadText's 2048 by default) told to the stream tap;
    // its time-out constant the port's unless given.
    std::string ReadTextUntil(std::chrono::steady_clock::time_point notAfter, std::size_t capacity = 2048,
                              std::optional<std::chrono::milliseconds> totalConstant = std::nullopt);
    std::size_t ReadBytes(char* buffer, std::size_t capacity, std::chrono::milliseconds totalConstant,
                          std::chrono::steady_clock::time_point notAfter);
    // ReadTextUntil told to the reply tap. Port lock taken.
    std::string ReadReply(std::chrono::steady_clock::time_point notAfter);
    // A pass's reply, told to the reply tap: read as ReadText reads, but no
    // further than the expected answer. Port lock taken.
    std::string ReadAnswer(const std::string& expected, std::chrono::steady_clock::time_point notAfter);
    // One piece of it, ended by `end` on a silent line. Port lock held.
    std::string ReadPiece(std::chrono::steady_clock::time_point end);
    // Reads and drops what has arrived and waits to be read. Port lock held.
    void DropWaitingInput();

    // Guards the open/close life cycle, the stored name and the last failure.
    mutable std::mutex m_lifeMutex;
    vantrel::SerialDevice m_device;
    std::string m_portName;
    int m_lastOpenErrno = 0;
    std::string m_lastOpenError;
    std::atomic<int> m_readTotalConstantMs{0};
    std::atomic<bool> m_exchangesCancelled{false};
    std::atomic<std::uint64_t> m_delivered{0};
    // Set by the first Read that finds the line gone, with its reason; cleared by Open.
    void MarkLost(const std::string& reason);
    std::atomic<bool> m_lost{false};
    mutable std::mutex m_lostMutex;
    std::string m_lostReason; // guarded by m_lostMutex
    std::recursive_mutex m_portLock;
    ReplyTap m_replyTap;   // guarded by m_portLock
    StreamTap m_streamTap; // guarded by m_portLock

    // The stream offset of the first byte of each system read, and when it
    // returned; the newest kArrivalMarks, cleared by Open.
    struct Arrival {
        std::uint64_t offset;
        std::chrono::steady_clock::time_point at;
    };
    static constexpr std::size_t kArrivalMarks = 8192;
    void MarkArrival(std::uint64_t offset, std::chrono::steady_clock::time_point at);
    mutable std::mutex m_arrivalMutex;
    std::deque<Arrival> m_arrivals;
    std::optional<std::chrono::steady_clock::time_point> m_lastWriteEnd;
};
