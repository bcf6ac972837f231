#pragma once
// The bitmap and icon files of Windows store their numbers least
// significant byte first.
#include <cstdint>
#include <vector>

namespace vantrel {

inline void PutLittleEndian16(std::vector<unsigned char>& out, std::uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

inline void PutLittleEndian32(std::vector<unsigned char>& out, std::uint32_t value)
{
    PutLittleEndian16(out, value & 0xFFFF);
    PutLittleEndian16(out, value >> 16);
}

} // namespace vantrel
