#include "framework/PendingBoxes.h"
#include "tests/framework/FrameworkTestDialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using vantrel::PendingBoxes;

using namespace std::chrono_literals;

namespace {

// Two dialogs with open windows, each with a worker waiting for its box.
struct PendingBoxesOfTwoWindows : ::testing::Test {
    CHeadlessHost host;
    FrameworkTestDialog first{host};
    FrameworkTestDialog second{host};
    PendingBoxes boxes;

    void SetUp() override
    {
        boxes.WindowOpened(&first);
        boxes.WindowOpened(&second);
    }

    std::future<int> Wait(const PendingBoxes::BoxPtr& box)
    {
        return std::async(std::launch::async, [this, box] { return boxes.WaitForAnswer(*box); });
    }
};

// How long a waiter that must not be woken is watched; the machine is
// shared and loaded, so this proves nothing on its own, but a wrong wake-up
// shows within it in practice.
constexpr auto kStillWaiting = 50ms;

TEST_F(PendingBoxesOfTwoWindows, ClosingAWindowCancelsExactlyItsOwnBoxes)
{
    const auto a1 = boxes.Ask(&first, "one", "A", MB_OK, false);
    const auto a2 = boxes.Ask(&first, "two", "A", MB_OK, false);
    const auto b = boxes.Ask(&second, "three", "B", MB_OK, false);
    ASSERT_TRUE(a1 && a2 && b);
    auto waitA1 = Wait(a1);
    auto waitA2 = Wait(a2);
    auto waitB = Wait(b);

    const auto cancelled = boxes.WindowClosed(&first);
    EXPECT_EQ(cancelled, (std::vector{a1, a2}));
    EXPECT_EQ(waitA1.get(), IDCANCEL);
    EXPECT_EQ(waitA2.get(), IDCANCEL);
    EXPECT_EQ(waitB.wait_for(kStillWaiting), std::future_status::timeout);

    // The closed window's late answer changes nothing; the other box is
    // still answered as its window answers it.
    boxes.Answer(a1, IDOK);
    EXPECT_EQ(boxes.WaitForAnswer(*a1), IDCANCEL);
    boxes.Answer(b, IDOK);
    EXPECT_EQ(waitB.get(), IDOK);
}

TEST_F(PendingBoxesOfTwoWindows, TheFirstAnswerStands)
{
    const auto box = boxes.Ask(&first, "text", "caption", MB_ICONEXCLAMATION, false);
    ASSERT_TRUE(box);
    EXPECT_FALSE(boxes.IsAnswered(*box));
    boxes.Answer(box, IDOK);
    boxes.Answer(box, IDCANCEL);
    EXPECT_TRUE(boxes.IsAnswered(*box));
    EXPECT_EQ(boxes.WaitForAnswer(*box), IDOK);
    // Answered boxes are no longer pending: closing the window cancels none.
    EXPECT_TRUE(boxes.WindowClosed(&first).empty());
}

TEST_F(PendingBoxesOfTwoWindows, AWorkersBoxNeedsAnOpenWindow)
{
    boxes.WindowClosed(&first);
    // A worker's box for the closed window would never be answered.
    EXPECT_EQ(boxes.Ask(&first, "late", "A", MB_OK, false), nullptr);
    // The UI thread shows its own box and answers it before going on; a
    // box without an owner belongs to no window that could close.
    EXPECT_NE(boxes.Ask(&first, "ui", "A", MB_OK, true), nullptr);
    EXPECT_NE(boxes.Ask(nullptr, "ownerless", "", MB_OK, false), nullptr);
}

TEST_F(PendingBoxesOfTwoWindows, ShuttingDownCancelsAllAndRefusesMore)
{
    const auto a = boxes.Ask(&first, "a", "", MB_OK, false);
    const auto none = boxes.Ask(nullptr, "b", "", MB_OK, true);
    auto waitA = Wait(a);
    auto waitNone = Wait(none);
    EXPECT_EQ(boxes.ShutDown().size(), 2u);
    EXPECT_EQ(waitA.get(), IDCANCEL);
    EXPECT_EQ(waitNone.get(), IDCANCEL);
    EXPECT_EQ(boxes.Ask(&second, "c", "", MB_OK, true), nullptr);
}

} // namespace
