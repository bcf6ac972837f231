#include "nmea/NmeaFramer.h"

std::vector<std::string> NmeaFramer::Cut(std::string_view read)
{
    // An empty read (a silent or closed port) keeps what is pending for the
    // read that brings the rest.
    if (read.empty())
        return {};
    std::string text = std::move(m_tail);
    m_tail.clear();
    text.append(read);
    // Replies to AT commands and other text without a sentence start are not
    // NMEA; nothing of them is worth keeping either.
    if (text.find('$') == std::string::npos)
        return {};

    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        pieces.emplace_back(text, start, cr - start);
        start = cr + 1;
    }
    pieces.emplace_back();
    if (text.size() - start <= kMaxTail)
        m_tail.assign(text, start, std::string::npos);
    return pieces;
}
