#include "sim/LineBuffer.h"

namespace vantrel::sim {

void LineBuffer::Append(std::string_view bytes)
{
    m_data.append(bytes);
    if (m_data.size() > kMaxLine && m_data.find_first_of("\r\n") == std::string::npos)
        m_data.clear();
}

std::optional<std::string> LineBuffer::NextLine()
{
    for (;;) {
        const std::size_t end = m_data.find_first_of("\r\n");
        if (end == std::string::npos)
            return std::nullopt;
        std::string line = m_data.substr(0, end);
        m_data.erase(0, end + 1);
        if (!line.empty())
            return line;
    }
}

} // namespace vantrel::sim
