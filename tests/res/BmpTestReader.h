#pragma once
// Reads back the parts of an 8-bit BMP file that the tests look at, from the
// raw bytes, independently of the encoder under test.
#include "framework/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

class BmpTestReader {
public:
    explicit BmpTestReader(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

    std::uint32_t U16(std::size_t offset) const { return m_bytes[offset] | (m_bytes[offset + 1] << 8); }
    std::uint32_t U32(std::size_t offset) const { return U16(offset) | (U16(offset + 2) << 16); }
    std::int32_t Width() const { return static_cast<std::int32_t>(U32(18)); }
    std::int32_t Height() const { return static_cast<std::int32_t>(U32(22)); }
    std::uint32_t PixelOffset() const { return U32(10); }
    std::uint32_t Stride() const { return (static_cast<std::uint32_t>(Width()) + 3u) & ~3u; }

    // The colour of pixel (x, y) counted from the top, with rows stored
    // from the bottom up and palette entries as blue, green, red, 0.
    COLORREF Pixel(int x, int y) const
    {
        const std::size_t row = static_cast<std::size_t>(Height() - 1 - y);
        const unsigned index = m_bytes[PixelOffset() + row * Stride() + static_cast<std::size_t>(x)];
        const std::size_t entry = 54 + 4 * index;
        return RGB(m_bytes[entry + 2], m_bytes[entry + 1], m_bytes[entry]);
    }

private:
    std::span<const unsigned char> m_bytes;
};
