#include "nmea/NmeaFramer.h"

#include "nmea/SentenceText.h"
#include "nmea/UbxFrame.h"

#include <algorithm>

namespace vantrel {

using vantrel::UbxFrame;

const std::vector<std::string>& NmeaFramer::Cut(std::string_view read)
{
    // An empty read (a silent or closed port) keeps what is pending for the
    // read that brings the rest.
    if (read.empty()) {
        m_pieces.clear();
        return m_pieces;
    }
    m_text.assign(m_tail);
    m_text.append(read);
    m_tail.clear();

    std::size_t count = 0;
    std::size_t start = 0;
    bool binaryComing = false;
    for (std::size_t stop = LineEndOrBinary(start); stop != std::string::npos; stop = LineEndOrBinary(start)) {
        if (m_text[stop] == '\r') {
            SetPiece(count++, start, stop);
            start = stop + 1;
            continue;
        }
        const std::optional<std::size_t> text = PassBinary(stop);
        if (!text) {
            start = stop;
            binaryComing = true;
            break;
        }
        start = *text;
    }
    const bool keep = m_text.size() - start <= kMaxTail;
    // Replies to AT commands and other text without a sentence start are not
    // NMEA; nothing of them is worth keeping either, but binary still coming
    // is, so that the next read passes over it whole.
    if (m_text.find('$') == std::string::npos) {
        m_pieces.clear();
        if (binaryComing && keep)
            m_tail.assign(m_text, start, std::string::npos);
        return m_pieces;
    }
    SetPiece(count++, m_text.size(), m_text.size());
    // Shrinking only ever drops pieces that this read did not need.
    m_pieces.resize(count);
    m_starts.resize(count);
    if (keep)
        m_tail.assign(m_text, start, std::string::npos);
    return m_pieces;
}

std::size_t NmeaFramer::LineEndOrBinary(std::size_t from) const
{
    const auto stop = std::find_if(m_text.begin() + static_cast<std::ptrdiff_t>(from), m_text.end(),
                                   [](char c) { return c == '\r' || vantrel::IsBinaryByte(c); });
    return stop == m_text.end() ? std::string::npos : static_cast<std::size_t>(stop - m_text.begin());
}

std::optional<std::size_t> NmeaFramer::PassBinary(std::size_t at) const
{
    const UbxFrame::Start frame = UbxFrame::At(std::string_view(m_text).substr(at));
    if (frame.kind == UbxFrame::Kind::Whole)
        return at + frame.size;
    // A frame too long to wait for is passed over as a damaged one would be.
    if (frame.kind == UbxFrame::Kind::Partial && frame.size <= kMaxTail)
        return std::nullopt;
    return Resync(at + 1);
}

std::optional<std::size_t> NmeaFramer::Resync(std::size_t from) const
{
    for (std::size_t at = from; at < m_text.size(); ++at) {
        if (UbxFrame::At(std::string_view(m_text).substr(at)).kind != UbxFrame::Kind::None)
            return at;
        if (m_text[at] != '$')
            continue;
        // A "$" inside binary mostly runs into more binary before the line
        // ends; where a text run holds several, the sentence starts at the
        // last. A run still coming is judged once its line has ended.
        const std::size_t stop = LineEndOrBinary(at + 1);
        if (stop == std::string::npos)
            return std::nullopt;
        if (m_text[stop] == '\r') {
            const std::size_t dollar = m_text.rfind('$', stop - 1);
            if (StartsSentence(std::string_view(m_text).substr(dollar, stop - dollar)))
                return dollar;
        }
        at = stop - 1;
    }
    return std::nullopt;
}

bool NmeaFramer::StartsSentence(std::string_view line)
{
    // The talker or the maker's "P" and the first letters of its name: a
    // "$" in binary followed by printable bytes up to a CR seldom has them.
    const auto named = [&](std::size_t at) {
        return at < line.size() && ((line[at] >= 'A' && line[at] <= 'Z') || (line[at] >= '0' && line[at] <= '9'));
    };
    return vantrel::IsSentenceText(line) && named(1) && named(2);
}

void NmeaFramer::SetPiece(std::size_t count, std::size_t start, std::size_t end)
{
    const std::string_view piece = std::string_view(m_text).substr(start, end - start);
    if (count == m_pieces.size())
        m_pieces.emplace_back(piece);
    else
        m_pieces[count].assign(piece);
    if (count == m_starts.size())
        m_starts.push_back(start);
    else
        m_starts[count] = start;
}

} // namespace vantrel
