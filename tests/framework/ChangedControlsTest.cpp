#include "framework/ChangedControls.h"
#include "tests/framework/FrameworkTestDialog.h"

#include <gtest/gtest.h>

using vantrel::ChangedControls;

namespace {

TEST(ChangedControls, OneFlushDrainsABurstPerDialog)
{
    CHeadlessHost host;
    FrameworkTestDialog a(host);
    FrameworkTestDialog b(host);
    ChangedControls changed;

    // Only the first change since a flush asks for one.
    EXPECT_TRUE(changed.Mark(a, 10));
    EXPECT_FALSE(changed.Mark(a, 11));
    EXPECT_FALSE(changed.Mark(a, 10));
    EXPECT_FALSE(changed.Mark(b, 12));

    const auto drained = changed.Drain();
    EXPECT_EQ(drained.size(), 2u);
    EXPECT_EQ(drained.at(&a), (std::set{10, 11}));
    EXPECT_EQ(drained.at(&b), (std::set{12}));
    EXPECT_TRUE(changed.Drain().empty());

    // After a flush the next change asks for one again; a dialog whose
    // window has gone leaves nothing to show, yet the flush it asked for
    // stays asked.
    EXPECT_TRUE(changed.Mark(b, 12));
    changed.Forget(b);
    EXPECT_FALSE(changed.Mark(a, 10));
    EXPECT_EQ(changed.Drain().count(&b), 0u);
}

} // namespace
