// Run ids: RFC 4122 version 4 text, and no two alike.
#include "records/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace vantrel {
namespace {

using vantrel::Uuid;

// The version and variant bits are set whatever the random bytes were.
TEST(Uuid, VersionAndVariantBitsOverTheRandomOnes)
{
    struct Case {
        std::uint8_t fill;
        const char* text;
    };
    for (const Case& c : {Case{0x00, "00000000-0000-4000-8000-000000000000"},
                          Case{0xff, "ffffffff-ffff-4fff-bfff-ffffffffffff"},
                          Case{0x5a, "5a5a5a5a-5a5a-4a5a-9a5a-5a5a5a5a5a5a"}}) {
        Uuid::Bytes bytes{};
        bytes.fill(c.fill);
        EXPECT_EQ(Uuid::V4Of(bytes), c.text);
    }
}

TEST(Uuid, NewIdsAreVersion4AndDistinct)
{
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 10000; ++i) {
        const std::string id = Uuid::NewV4();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        ASSERT_TRUE(seen.insert(id).second) << "repeated: " << id;
    }
}

} // namespace

} // namespace vantrel
