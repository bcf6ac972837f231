#pragma once
// SHA-256 (FIPS 180-4) of bytes given in as many pieces as they come, for
// the digest of a run's capture. A small implementation of our own: the
// Windows build has no crypto library to take it from.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

class Sha256 {
public:
    Sha256();

    void Add(const void* bytes, std::size_t count);
    void Add(std::string_view bytes) { Add(bytes.data(), bytes.size()); }
    // The digest of everything added, in lowercase hex. The object is spent
    // by it: Add after Hex starts no new digest.
    std::string Hex();

private:
    void Compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_blockUsed = 0;
    std::uint64_t m_totalBytes = 0;
};

} // namespace vantrel
