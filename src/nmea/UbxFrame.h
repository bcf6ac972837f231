#pragma once
// A u-blox UBX frame: 0xB5 0x62, class, id, the payload's length (two bytes,
// little-endian), the payload, and two check bytes (the 8-bit Fletcher sum
// over class, id, length and payload).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class UbxFrame {
public:
    static constexpr std::size_t kOverhead = 8; // sync, class, id, length, check

    // The whole frame of that message.
    static std::string Make(std::uint8_t messageClass, std::uint8_t id, std::string_view payload);
    // The payload of the first whole, well-checked frame of that message in
    // `bytes`; none while there is none (or it has not come in whole).
    static std::optional<std::string_view> FindPayload(std::string_view bytes, std::uint8_t messageClass,
                                                       std::uint8_t id);
    // The two check bytes over `covered` (class to the end of the payload).
    static std::string Check(std::string_view covered);
};

} // namespace vantrel
