#include "serial/CMySerial.h"

#include "serial/PortDiscovery.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>

using vantrel::PortDiscovery;
using vantrel::SerialDevice;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kLinePause{100};
constexpr std::size_t kReadTextCapacity = 2048;
// An exchange reads its reply in pieces of this size, so that it stops once
// the answer is in and takes no more of the stream from the reading loop.
constexpr std::size_t kAnswerPiece = 64;

// Long enough for a read to take what is already waiting, and no more.
constexpr milliseconds kWaitingInput{1};

// Whether the reply answers with the expected text. Awaiting the final result
// code OK, an ERROR line before it is the module's answer: what follows it
// (a late OK of an earlier command) answers nothing.
bool Answers(const std::string& reply, const std::string& expected)
{
    const std::size_t found = reply.find(expected);
    if (found == std::string::npos)
        return false;
    if (expected != "OK")
        return true;
    const std::size_t refused = reply.find("ERROR");
    return refused == std::string::npos || refused > found;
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
    if (m_device.IsOpen())
        return true;
    if (!portName.empty())
        m_portName = portName;
    const SerialDevice::OpenResult result = m_device.Open(m_portName, baud, dataBits, stopBits);
    m_lastOpenErrno = result.error;
    m_lastOpenError = result.text;
    if (!result.opened)
        return false;
    m_exchangesCancelled = false;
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
    m_device.Close();
}

bool CMySerial::IsOpen() const
{
    return m_device.IsOpen();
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
    const SerialDevice::WriteResult result = m_device.Write(data, count);
    if (result.ended) {
        std::lock_guard lock(m_arrivalMutex);
        m_lastWriteEnd = Clock::now();
    }
    return result.sent;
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

std::size_t CMySerial::Read(char* buffer, std::size_t capacity, Clock::time_point notAfter)
{
    return ReadBytes(buffer, capacity, milliseconds(m_readTotalConstantMs.load()), notAfter);
}

std::size_t CMySerial::ReadBytes(char* buffer, std::size_t capacity, milliseconds totalConstant,
                                 Clock::time_point notAfter)
{
    const std::uint64_t start = m_delivered;
    const SerialDevice::ReadResult result = m_device.Read(
        buffer, capacity, totalConstant, [&](std::size_t index) { MarkArrival(start + index, Clock::now()); }, notAfter);
    if (!result.lostReason.empty())
        MarkLost(result.lostReason);
    m_delivered += result.received;
    return result.received;
}

void CMySerial::MarkLost(const std::string& reason)
{
    std::lock_guard lock(m_lostMutex);
    if (m_lost)
        return;
    m_lostReason = reason;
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
    return ReadTextUntil(Clock::time_point::max());
}

std::string CMySerial::ReadTextUntil(Clock::time_point notAfter, std::size_t capacity,
                                     std::optional<milliseconds> totalConstant)
{
    std::string text(capacity, '\0');
    std::size_t received = 0;
    {
        std::lock_guard lock(m_portLock);
        const std::uint64_t offset = m_delivered;
        received = ReadBytes(text.data(), text.size(), totalConstant.value_or(milliseconds(m_readTotalConstantMs.load())),
                             notAfter);
        if (m_streamTap && received > 0)
            m_streamTap(offset, std::string_view(text.data(), received));
    }
    text.resize(received);
    return text;
}

std::string CMySerial::Query(const std::string& command)
{
    {
        std::lock_guard lock(m_portLock);
        DropWaitingInput();
    }
    WriteLine(command.c_str());
    return ReadReply(Clock::time_point::max());
}

std::string CMySerial::ReadReply(Clock::time_point notAfter)
{
    std::lock_guard lock(m_portLock);
    const std::uint64_t offset = m_delivered;
    std::string reply = ReadTextUntil(notAfter);
    if (m_replyTap && !reply.empty())
        m_replyTap(offset, reply);
    return reply;
}

std::string CMySerial::ReadAnswer(const std::string& expected, Clock::time_point notAfter)
{
    std::lock_guard lock(m_portLock);
    const std::uint64_t offset = m_delivered;
    // As one ReadText: up to 2048 bytes, ended by a pause of the line or by
    // its wait on a silent one; and as soon as the answer is in.
    const Clock::time_point end =
        std::min(notAfter, SerialDevice::ReadDeadline(kReadTextCapacity, milliseconds(m_readTotalConstantMs.load())));
    std::string reply;
    while (reply.size() < kReadTextCapacity) {
        // A full piece came just now: the burst goes on, or has paused for
        // the read interval, as within one ReadText.
        const std::string piece =
            ReadPiece(reply.empty() ? end : std::min(end, Clock::now() + SerialDevice::kReadIntervalTimeout));
        reply += piece;
        if (piece.size() < kAnswerPiece || Answers(reply, expected))
            break;
    }
    if (m_replyTap && !reply.empty())
        m_replyTap(offset, reply);
    return reply;
}

std::string CMySerial::ReadPiece(Clock::time_point end)
{
    // The wait on a silent line is `end`'s alone, not a short piece's own.
    return ReadTextUntil(end, kAnswerPiece, milliseconds(kReadTextCapacity) + milliseconds(m_readTotalConstantMs.load()));
}

void CMySerial::DropWaitingInput()
{
    // A late answer to an earlier command must not answer the next one. What
    // is dropped still reaches the taps, as every reply does.
    for (int reads = 0; reads < kMaxDropReads; ++reads) {
        if (ReadReply(Clock::now() + kWaitingInput).size() < kReadTextCapacity)
            return;
    }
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
    // A limit of 0 or less makes one whole pass; a pass within a limit ends by it.
    const bool onePass = limitSeconds <= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(std::max<std::int32_t>(limitSeconds, 0));
    const std::string line = command + "\r\n";
    for (;;) {
        std::string reply;
        {
            // Held across write, pause and read, so no other thread takes the reply away.
            std::lock_guard lock(m_portLock);
            DropWaitingInput();
            Write(line.data(), line.size());
            const Clock::duration left = std::max<Clock::duration>(deadline - Clock::now(), {});
            std::this_thread::sleep_for(onePass ? Clock::duration(kLinePause) : std::min<Clock::duration>(kLinePause, left));
            // A pass begun within the limit still takes what has come.
            reply = ReadAnswer(expected, onePass ? Clock::time_point::max() : std::max(deadline, Clock::now() + kWaitingInput));
        }
        if (Answers(reply, expected))
            return true;
        if (onePass || Clock::now() >= deadline || m_exchangesCancelled || m_lost)
            return false;
    }
}

bool CMySerial::SendAndAwait(std::string_view bytes, const Awaited& complete, std::chrono::milliseconds limit,
                             std::string& received)
{
    constexpr std::size_t kKept = 64 * 1024;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    received.clear();
    std::lock_guard lock(m_portLock);
    DropWaitingInput();
    if (!bytes.empty() && Write(bytes.data(), bytes.size()) != bytes.size())
        return false;
    for (;;) {
        const std::uint64_t offset = m_delivered;
        const std::string reply = ReadText();
        if (m_replyTap && !reply.empty())
            m_replyTap(offset, reply);
        received += reply;
        if (received.size() > kKept)
            received.erase(0, received.size() - kKept);
        if (complete(received))
            return true;
        if (std::chrono::steady_clock::now() >= deadline || m_exchangesCancelled || m_lost)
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
    return PortDiscovery::Lists().com;
}

std::vector<std::string> CMySerial::ListVirtualGpsPorts()
{
    return PortDiscovery::Lists().virtualGps;
}

std::vector<std::string> CMySerial::ListVirtualPairPorts()
{
    return PortDiscovery::Lists().virtualPair;
}

std::string CMySerial::DescribePort(const std::string& port)
{
    return PortDiscovery::Describe(port);
}
