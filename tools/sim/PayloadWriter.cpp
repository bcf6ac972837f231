#include "sim/PayloadWriter.h"

namespace vantrel::sim {

PayloadWriter& PayloadWriter::Number(std::int64_t value, int bytes)
{
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < bytes; ++i, bits >>= 8)
        m_bytes += static_cast<char>(bits & 0xFFu);
    return *this;
}

PayloadWriter& PayloadWriter::Text(std::string_view text, std::size_t width)
{
    const std::string_view kept = text.substr(0, width);
    m_bytes.append(kept);
    m_bytes.append(width - kept.size(), '\0');
    return *this;
}

} // namespace vantrel::sim
