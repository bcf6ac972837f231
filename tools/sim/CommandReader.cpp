#include "sim/CommandReader.h"

namespace vantrel::sim {

void CommandReader::Append(std::string_view bytes)
{
    m_data.append(bytes);
}

std::optional<CommandReader::Command> CommandReader::Next()
{
    for (;;) {
        if (auto line = m_text.NextLine())
            return *line;
        if (m_data.empty())
            return std::nullopt;
        const std::size_t sync = m_data.find(static_cast<char>(UbxPacket::kSync1));
        if (sync != 0) {
            m_text.Append(std::string_view(m_data).substr(0, sync));
            m_data.erase(0, sync);
            continue;
        }
        UbxPacket packet;
        switch (TakeFrame(packet)) {
        case Frame::Taken:
            return packet;
        case Frame::Dropped:
            m_data.erase(0, 1);
            break;
        case Frame::Incomplete:
            return std::nullopt;
        }
    }
}

CommandReader::Frame CommandReader::TakeFrame(UbxPacket& packet)
{
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(m_data[i]); };
    if (m_data.size() < 2)
        return Frame::Incomplete;
    if (byte(1) != UbxPacket::kSync2)
        return Frame::Dropped;
    if (m_data.size() < UbxPacket::kHeader)
        return Frame::Incomplete;
    const std::size_t length = byte(4) | (static_cast<std::size_t>(byte(5)) << 8);
    if (length > kMaxPayload)
        return Frame::Dropped;
    const std::size_t end = UbxPacket::kHeader + length + UbxPacket::kChecksum;
    if (m_data.size() < end)
        return Frame::Incomplete;
    const std::string_view checked = std::string_view(m_data).substr(2, UbxPacket::kHeader - 2 + length);
    if (UbxPacket::Checksum(checked) != m_data.substr(end - UbxPacket::kChecksum, UbxPacket::kChecksum))
        return Frame::Dropped;
    packet.cls = byte(2);
    packet.id = byte(3);
    packet.payload = m_data.substr(UbxPacket::kHeader, length);
    m_data.erase(0, end);
    return Frame::Taken;
}

} // namespace vantrel::sim
