#include "CaptureReads.h"

#include <algorithm>
#include <cstring>

namespace vantrel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Large enough that the calls per block do not count, small enough that
// memory stays the same whatever the size of the capture.
constexpr std::size_t kBlockSize = 64 * 1024;

} // namespace

CaptureReads::CaptureReads(std::size_t bytes, Sink sink) : m_bytes(bytes), m_sink(std::move(sink)) {}

void CaptureReads::Take(std::string_view block)
{
    while (!block.empty()) {
        const void* found = std::memchr(block.data(), '\n', block.size());
        if (found == nullptr) {
            m_line.append(block);
            if (m_line.size() > kMaxHeldLine)
                SpillLine();
            return;
        }
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - block.data());
        if (m_line.empty()) {
            TakeLine(block.substr(0, end));
        } else {
            m_line.append(block.substr(0, end));
            TakeLine(m_line);
            m_line.clear();
        }
        block.remove_prefix(end + 1);
    }
}

void CaptureReads::EndCapture()
{
    // A last line without its line feed is a line all the same.
    if (!m_line.empty() || m_lineSpilled) {
        TakeLine(m_line);
        m_line.clear();
    }
    if (!m_read.empty()) {
        m_sink(m_read);
        m_read.clear();
    }
}

bool CaptureReads::TakeFile(std::FILE* file)
{
    std::string block(kBlockSize, '\0');
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), file)) > 0;)
        Take(std::string_view(block.data(), n));
    const bool read = std::ferror(file) == 0;
    EndCapture();
    return read;
}

void CaptureReads::TakeLine(std::string_view line)
{
    const bool comment = m_lineSpilled ? m_lineIsComment : !line.empty() && line.front() == '#';
    m_lineSpilled = false;
    m_lineIsComment = false;
    if (comment)
        return;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (m_bytes != 0) {
        AppendToStream(line);
        AppendToStream(kLineEnd);
        return;
    }
    m_read.assign(line);
    m_read.append(kLineEnd);
    m_sink(m_read);
    m_read.clear();
}

void CaptureReads::SpillLine()
{
    if (!m_lineSpilled)
        m_lineIsComment = m_line.front() == '#';
    m_lineSpilled = true;
    // The last byte stays: it may be the CR before the line feed.
    if (!m_lineIsComment)
        Emit(std::string_view(m_line).substr(0, m_line.size() - 1));
    m_line.erase(0, m_line.size() - 1);
}

void CaptureReads::Emit(std::string_view text)
{
    if (m_bytes != 0) {
        AppendToStream(text);
        return;
    }
    m_read.assign(text);
    m_sink(m_read);
    m_read.clear();
}

void CaptureReads::AppendToStream(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t take = std::min(m_bytes - m_read.size(), text.size());
        m_read.append(text.substr(0, take));
        text.remove_prefix(take);
        if (m_read.size() == m_bytes) {
            m_sink(m_read);
            m_read.clear();
        }
    }
}

} // namespace vantrel
