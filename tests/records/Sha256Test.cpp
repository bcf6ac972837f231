// SHA-256 against the FIPS 180 example digests, fed whole and in pieces,
// and against sha256sum on a file.
#include "records/Sha256.h"

#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using vantrel::Sha256;

struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

const std::vector<Vector>& FipsVectors()
{
    static const std::vector<Vector> vectors = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 448 bits: the padding's length no longer fits the first block.
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    return vectors;
}

std::string DigestOf(const std::string& message)
{
    Sha256 sha;
    sha.Add(message);
    return sha.Hex();
}

TEST(Sha256, FipsExamplesGiveTheirDigests)
{
    for (const Vector& v : FipsVectors()) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(DigestOf(v.message), v.digest);
    }
}

// Pieces that end anywhere in a block, and empty pieces, give the digest of
// the whole: the capture is hashed as it is written.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole)
{
    const Vector& v = FipsVectors()[3];
    for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u}) {
        SCOPED_TRACE(piece);
        Sha256 sha;
        for (std::size_t at = 0; at < v.message.size(); at += piece) {
            sha.Add(v.message.substr(at, piece));
            sha.Add("", 0);
        }
        EXPECT_EQ(sha.Hex(), v.digest);
    }
}

#ifndef _WIN32
TEST(Sha256, FileDigestMatchesSha256sum)
{
    const TemporaryDirectory dir("vantrel-sha");
    std::string bytes;
    for (unsigned i = 0; i < 300000; ++i)
        bytes += static_cast<char>((i * 7919) % 256);
    WriteFileBytes(dir / "capture.nmea", bytes);

    Sha256 sha;
    for (std::size_t at = 0; at < bytes.size(); at += 4096)
        sha.Add(bytes.substr(at, 4096));

    const std::string command = "sha256sum '" + (dir / "capture.nmea").string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(sha.Hex(), std::string(line, 64));
}
#endif

} // namespace

} // namespace vantrel
