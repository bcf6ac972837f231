#include "nmea/NmeaFramer.h"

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
    // Replies to AT commands and other text without a sentence start are not
    // NMEA; nothing of them is worth keeping either.
    if (m_text.find('$') == std::string::npos) {
        m_pieces.clear();
        return m_pieces;
    }

    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t cr = m_text.find('\r'); cr != std::string::npos; cr = m_text.find('\r', start)) {
        SetPiece(count++, std::string_view(m_text).substr(start, cr - start));
        start = cr + 1;
    }
    SetPiece(count++, {});
    // Shrinking only ever drops pieces that this read did not need.
    m_pieces.resize(count);
    if (m_text.size() - start <= kMaxTail)
        m_tail.assign(m_text, start, std::string::npos);
    return m_pieces;
}

void NmeaFramer::SetPiece(std::size_t count, std::string_view piece)
{
    if (count == m_pieces.size())
        m_pieces.emplace_back(piece);
    else
        m_pieces[count].assign(piece);
}
