#include "sim/UbxPacket.h"

#include "sim/PayloadWriter.h"

namespace vantrel::sim {

std::string UbxPacket::Checksum(std::string_view bytes)
{
    unsigned a = 0;
    unsigned b = 0;
    for (const char c : bytes) {
        a = (a + static_cast<unsigned char>(c)) & 0xFFu;
        b = (b + a) & 0xFFu;
    }
    return {static_cast<char>(a), static_cast<char>(b)};
}

std::string UbxPacket::Encode() const
{
    PayloadWriter checked;
    checked.Number(cls, 1).Number(id, 1).Number(static_cast<std::int64_t>(payload.size()), 2);
    const std::string body = checked.Bytes() + payload;
    return std::string{static_cast<char>(kSync1), static_cast<char>(kSync2)} + body + Checksum(body);
}

} // namespace vantrel::sim
