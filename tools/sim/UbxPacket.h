#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::sim {

// A u-blox UBX message. On the wire: the sync bytes B5 62, class, id, the
// payload's length (u16, little-endian), the payload, then CK_A and CK_B, the
// 8-bit Fletcher checksum over class, id, length and payload.
struct UbxPacket {
    std::uint8_t cls = 0;
    std::uint8_t id = 0;
    std::string payload;

    // The frame on the wire.
    std::string Encode() const;

    // CK_A and CK_B over `bytes` (class through payload).
    static std::string Checksum(std::string_view bytes);

    static constexpr unsigned char kSync1 = 0xB5;
    static constexpr unsigned char kSync2 = 0x62;
    // Sync bytes, class, id and length before the payload; CK_A, CK_B after it.
    static constexpr std::size_t kHeader = 6;
    static constexpr std::size_t kChecksum = 2;
};

} // namespace vantrel::sim
