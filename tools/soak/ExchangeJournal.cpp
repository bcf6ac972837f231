/*
 * Writes journal entries as they happen and turns a journal's text back into the same list of
 * offsets and bytes. Record puts the length ahead of the raw bytes, so Parse can step over line
 * ends inside a reply instead of searching for the entry's end. Parse treats text that stops early
 * as a normal end and text of the wrong shape as an error.
 */
#include "soak/ExchangeJournal.h"

#include "platform/RegularFile.h"

#include <charconv>
#include <stdexcept>

namespace vantrel::soak {

ExchangeJournal::ExchangeJournal(const std::string& path)
{
    std::string error;
    m_file = RegularFile::OpenStream(path, "wb", error);
    if (!m_file)
        throw std::runtime_error("exchange journal " + error);
}

ExchangeJournal::~ExchangeJournal()
{
    std::fclose(m_file);
}

void ExchangeJournal::Record(std::uint64_t offset, const std::string& bytes)
{
    const std::string head = "@" + std::to_string(offset) + " " + std::to_string(bytes.size()) + "\n";
    std::fwrite(head.data(), 1, head.size(), m_file);
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

std::vector<ExchangeRead> ExchangeJournal::Parse(const std::string& text)
{
    std::vector<ExchangeRead> reads;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            break; // a head cut short
        const std::string_view head(text.data() + pos, eol - pos);
        const std::size_t space = head.find(' ');
        ExchangeRead read;
        std::size_t length = 0;
        const char* const end = head.data() + head.size();
        // Each number must run right up to its separator, so "@12x 5" throws.
        if (head.empty() || head[0] != '@' || space == std::string_view::npos ||
            std::from_chars(head.data() + 1, head.data() + space, read.offset).ptr != head.data() + space ||
            std::from_chars(head.data() + space + 1, end, length).ptr != end)
            throw std::runtime_error("malformed exchange journal entry at byte " + std::to_string(pos));
        const std::size_t body = eol + 1;
        // For "@7 3", a line end, "abc" and a line end, body is 5 and 5 + 3 + 1 equals the size 9,
        // so the entry is taken; without the last line end it is dropped.
        if (body + length + 1 > text.size())
            break; // an entry cut short
        if (text[body + length] != '\n')
            throw std::runtime_error("malformed exchange journal entry at byte " + std::to_string(pos));
        read.bytes = text.substr(body, length);
        reads.push_back(std::move(read));
        pos = body + length + 1;
    }
    return reads;
}

} // namespace vantrel::soak
