#pragma once
// The binary frames of u-blox's UBX protocol, which u-blox modules send on
// the same line as their NMEA sentences, between them: the sync bytes B5 62,
// a class and an id byte, the payload's length (two bytes, little-endian),
// the payload, and two checksum bytes CK_A and CK_B (the 8-bit Fletcher sum
// of class, id, length and payload). A payload holds any bytes, "$", CR and
// LF among them, so a frame can only be passed over by its length, and only
// a frame whose checksum holds tells its length truly.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class UbxFrame {
public:
    enum class Kind {
        None,    // the text does not start with the sync bytes
        Partial, // the start of a frame whose rest has not come yet
        Whole,   // a whole frame whose checksum holds
        Damaged, // a frame whose checksum fails: its length is not to be trusted
    };

    // What a text starts with.
    struct Start {
        Kind kind = Kind::None;
        // The whole frame's length, payload and overhead, once its length
        // bytes have come; 0 before.
        std::size_t size = 0;
    };

    // The bytes of a frame besides its payload: sync, class, id, length, checksum.
    static constexpr std::size_t kOverhead = 8;

    // What `text` starts with.
    static Start At(std::string_view text);
    // The whole frame of that message.
    static std::string Make(std::uint8_t messageClass, std::uint8_t id, std::string_view payload);
    // The payload of the first whole, well-checked frame of that message in
    // `bytes`; none while there is none (or it has not come in whole).
    static std::optional<std::string_view> FindPayload(std::string_view bytes, std::uint8_t messageClass,
                                                       std::uint8_t id);
    // CK_A then CK_B over class, id, length and payload.
    static std::string Check(std::string_view classToPayload);
};

} // namespace vantrel
