#include "tests/framework/FrameworkTestDialog.h"

#include <gtest/gtest.h>

using vantrel::ParseExchangeInt;

namespace {

TEST(ParseExchangeInt, AcceptsOnlyWholeDecimalNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"45", true, 45},    {" 7 ", true, 7},    {"-1", true, -1},     {"+3", true, 3},
        {"", false, 0},      {"  ", false, 0},    {"4.5", false, 0},    {"12abc", false, 0},
        {"abc", false, 0},   {"- 1", false, 0},   {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 0;
        EXPECT_EQ(ParseExchangeInt(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

class DataExchangeTest : public FrameworkTestFixture {};

TEST_F(DataExchangeTest, FillingTheControlsWritesTheMembers)
{
    EXPECT_EQ(dlg.GetDlgItemText(10), "5");
    EXPECT_EQ(dlg.GetDlgItemText(11), "6");
    EXPECT_EQ(dlg.GetCheck(12), 0);
}

TEST_F(DataExchangeTest, ANonIntegerIsRefusedAndStopsTheExchange)
{
    dlg.SetDlgItemText(10, "30");
    dlg.SetDlgItemText(11, "x1");
    dlg.SetCheck(12, 1);

    EXPECT_FALSE(dlg.UpdateData(true));

    EXPECT_EQ(dlg.m_first, 30);  // exchanged before the refusal
    EXPECT_EQ(dlg.m_second, 6);  // refused: unchanged
    EXPECT_EQ(dlg.m_check, 0);   // after the refusal: not exchanged
    const auto boxes = host.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please enter an integer.");
    EXPECT_EQ(dlg.GetFocusItem(), 11);
}

TEST_F(DataExchangeTest, AValidExchangeTakesEveryControl)
{
    dlg.SetDlgItemText(10, "1");
    dlg.SetDlgItemText(11, " 2 ");
    dlg.SetCheck(12, 1);
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_first, 1);
    EXPECT_EQ(dlg.m_second, 2);
    EXPECT_EQ(dlg.m_check, 1);
    EXPECT_TRUE(host.MessageBoxes().empty());
}

} // namespace
