#include "framework/ShownControl.h"
#include "tests/framework/FrameworkTestDialog.h"

#include <gtest/gtest.h>

using vantrel::ControlState;
using vantrel::ControlTemplate;
using vantrel::ShownControl;

namespace {

bool AnyChange(const ShownControl::Changes& c)
{
    return c.visible || c.enabled || c.colours || c.items || c.itemTips || c.range || c.pos || c.barColour;
}

struct ShownControlTest : ::testing::Test {
    CHeadlessHost host;
    FrameworkTestDialog dlg{host};

    void SetUp() override { dlg.CreateControls(); }

    const ControlTemplate& Template(int id) const
    {
        for (const auto& tpl : FrameworkTestTemplate().controls) {
            if (tpl.id == id)
                return tpl;
        }
        throw std::out_of_range("no such control");
    }
};

TEST_F(ShownControlTest, TheFirstShowingShowsAllButTheSystemsOwnColours)
{
    ShownControl bar(dlg, Template(17));
    ControlState state = *bar.Now();
    const auto first = bar.Compare(state);
    EXPECT_TRUE(first.first && first.visible && first.enabled && first.items && first.range && first.pos);
    EXPECT_FALSE(first.colours);
    // No bar colour set: the bar keeps the system's.
    EXPECT_FALSE(first.barColour);
    bar.Showing(state);
    EXPECT_FALSE(AnyChange(bar.Compare(state)));
}

TEST_F(ShownControlTest, EachPartThatDiffersAndOnlyThat)
{
    ShownControl bar(dlg, Template(17));
    const ControlState shown = *bar.Now();
    bar.Showing(shown);
    const auto changed = [&](auto change) {
        ControlState state = shown;
        change(state);
        return bar.Compare(state);
    };
    EXPECT_TRUE(changed([](ControlState& s) { s.visible = false; }).visible);
    EXPECT_TRUE(changed([](ControlState& s) { s.enabled = false; }).enabled);
    EXPECT_TRUE(changed([](ControlState& s) { s.backColor = RGB(1, 2, 3); }).colours);
    EXPECT_TRUE(changed([](ControlState& s) { s.rangeMax = 50; }).range);
    EXPECT_TRUE(changed([](ControlState& s) { s.pos = 7; }).pos);
    EXPECT_TRUE(changed([](ControlState& s) { s.items = {"X"}; }).items);
    EXPECT_TRUE(changed([](ControlState& s) { s.itemTips = {"tip"}; }).itemTips);
    // A text change is no part compared here: the views compare the text
    // with what their widget holds, which the operator may have typed.
    EXPECT_FALSE(AnyChange(changed([](ControlState& s) { s.text = "typed"; })));
    const auto pos = changed([](ControlState& s) { s.pos = 7; });
    EXPECT_FALSE(pos.visible || pos.enabled || pos.colours || pos.items || pos.range || pos.barColour);
}

TEST_F(ShownControlTest, ABarColourIsShownWhenSetAndWhenItChanges)
{
    ShownControl bar(dlg, Template(17));
    ControlState state = *bar.Now();
    bar.Showing(state);
    state.hasBarColor = true;
    state.barColor = RGB(0, 0, 0);
    // Set to the very colour that the unset state holds: still new.
    EXPECT_TRUE(bar.Compare(state).barColour);
    bar.Showing(state);
    EXPECT_FALSE(bar.Compare(state).barColour);
    state.barColor = RGB(255, 0, 0);
    EXPECT_TRUE(bar.Compare(state).barColour);
}

TEST_F(ShownControlTest, APanesStateLeavesItsTextToTheJournal)
{
    dlg.SetDlgItemText(15, "a long text");
    dlg.EnableItem(15, false);
    const auto pane = ShownControl(dlg, Template(15)).Now();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->text, "");
    EXPECT_FALSE(pane->enabled);
    EXPECT_EQ(ShownControl(dlg, Template(10)).Now()->id, 10);
    dlg.DestroyWindow();
    EXPECT_FALSE(ShownControl(dlg, Template(15)).Now());
    EXPECT_FALSE(ShownControl(dlg, Template(10)).Now());
}

} // namespace
