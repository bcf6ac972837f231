#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::sim {

// Builds the payload of a binary frame field by field, numbers little-endian
// (least significant byte first) as UBX and the Quectel frames lay them out.
class PayloadWriter {
public:
    // The low `bytes` bytes of `value`; a negative value goes in two's complement.
    PayloadWriter& Number(std::int64_t value, int bytes);
    // `text` in a field of `width` bytes, padded with NUL bytes.
    PayloadWriter& Text(std::string_view text, std::size_t width);

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace vantrel::sim
