#pragma once
// Run ids: random UUIDs (RFC 4122 version 4), as lowercase text with
// hyphens, "xxxxxxxx-xxxx-4xxx-Vxxx-xxxxxxxxxxxx" with V one of 8, 9, a, b.
#include <array>
#include <cstdint>
#include <string>

namespace vantrel {

class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // 122 random bits from the system's source of randomness.
    static std::string NewV4();
    // The text of these bytes with the version (4) and variant (10xx) bits
    // set over theirs.
    static std::string V4Of(Bytes bytes);
};

} // namespace vantrel
