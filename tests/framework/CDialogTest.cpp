#include "tests/framework/FrameworkTestDialog.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class CDialogTest : public FrameworkTestFixture {};

TEST_F(CDialogTest, ReadingAControlReturnsWhatTheLastWritePutThere)
{
    dlg.SetDlgItemText(11, "abc");
    dlg.ShowItem(16, false);
    dlg.EnableItem(16, false);
    dlg.SetItemBackColor(16, RGB(1, 2, 3));
    EXPECT_EQ(dlg.GetDlgItemText(11), "abc");
    EXPECT_FALSE(dlg.IsItemVisible(16));
    EXPECT_FALSE(dlg.IsItemEnabled(16));
    EXPECT_EQ(dlg.GetItemBackColor(16), RGB(1, 2, 3));
}

TEST_F(CDialogTest, ControlsOfAnotherDialogOrAfterDestructionReadEmpty)
{
    dlg.SetDlgItemText(999, "nothing");
    EXPECT_EQ(dlg.GetDlgItemText(999), "");
    dlg.DestroyWindow();
    dlg.SetDlgItemText(11, "late");
    EXPECT_EQ(dlg.GetDlgItemText(11), "");
    EXPECT_FALSE(dlg.IsWindow());
}

TEST_F(CDialogTest, SortedComboSortsAsTextAndTypedTextLosesTheSelection)
{
    EXPECT_EQ(dlg.GetLBText(13, 0), "COM1");
    EXPECT_EQ(dlg.GetLBText(13, 1), "COM10");
    EXPECT_EQ(dlg.GetLBText(13, 2), "COM2");
    EXPECT_EQ(dlg.AddString(13, "COM11"), 2);
    EXPECT_EQ(dlg.SetCurSel(13, 3), 3);
    EXPECT_EQ(dlg.GetDlgItemText(13), "COM2");

    dlg.UserEdited(13, "ttyusb0");
    EXPECT_EQ(dlg.GetDlgItemText(13), "TTYUSB0");
    EXPECT_EQ(dlg.GetCurSel(13), -1);
}

TEST_F(CDialogTest, ListSelectionOutOfRangeLeavesNoSelectionAndEmptyText)
{
    struct Case {
        const char* name;
        int index;
        int expected;
        const char* text;
    } cases[] = {
        {"first", 0, 0, "WARM"},
        {"past the end", 2, -1, ""},
        {"none", -1, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dlg.SetCurSel(14, c.index), c.expected);
        EXPECT_EQ(dlg.GetCurSel(14), c.expected);
        EXPECT_EQ(dlg.GetDlgItemText(14), c.text);
    }
}

TEST_F(CDialogTest, PrefixSearchIgnoresCaseAndDeletingPastTheEndDoesNothing)
{
    EXPECT_EQ(dlg.FindStringPrefix(14, "co"), 1);
    EXPECT_EQ(dlg.FindStringPrefix(14, "HOT"), -1);
    EXPECT_EQ(dlg.DeleteString(14, 2), -1);
    EXPECT_EQ(dlg.GetCount(14), 2);
    dlg.SetCurSel(14, 1);
    EXPECT_EQ(dlg.DeleteString(14, 1), 1);
    EXPECT_EQ(dlg.GetCurSel(14), -1);
}

TEST_F(CDialogTest, ProgressPositionIsCappedByItsRange)
{
    dlg.SetRange(17, 0, 60);
    dlg.SetPos(17, 75);
    EXPECT_EQ(dlg.GetPos(17), 60);
    dlg.SetPos(17, -3);
    EXPECT_EQ(dlg.GetPos(17), 0);
}

TEST_F(CDialogTest, PaneJournalHandsOutOnlyWhatIsNew)
{
    std::uint64_t resets = 0;
    std::size_t shown = 0;
    bool replaced = false;
    dlg.AppendText(15, "one\r\n");
    EXPECT_EQ(dlg.TextSince(15, resets, shown, replaced), "one\r\n");
    dlg.AppendText(15, "two");
    EXPECT_EQ(dlg.TextSince(15, resets, shown, replaced), "two");
    EXPECT_FALSE(replaced);
    dlg.SetDlgItemText(15, "");
    dlg.AppendText(15, "three");
    EXPECT_EQ(dlg.TextSince(15, resets, shown, replaced), "three");
    EXPECT_TRUE(replaced);
}

TEST_F(CDialogTest, LineCountCountsEachKindOfLineBreakOnce)
{
    struct Case {
        const char* text;
        int lines;
    } cases[] = {{"", 1}, {"a", 1}, {"a\r\n", 2}, {"a\r\nb\rc\nd", 4}, {"\r\n\r\n", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dlg.SetDlgItemText(15, c.text);
        EXPECT_EQ(dlg.GetLineCount(15), c.lines);
    }
}

TEST_F(CDialogTest, ClicksAndSelectionsAreRoutedThroughTheMessageMap)
{
    dlg.UserClicked(16);
    dlg.UserSelected(14, 1);
    EXPECT_EQ(dlg.m_goClicks, 1);
    EXPECT_EQ(dlg.m_listChanges, 1);
    EXPECT_EQ(dlg.GetCurSel(14), 1);
    dlg.UserClicked(12);
    EXPECT_EQ(dlg.GetCheck(12), 1);
}

TEST_F(CDialogTest, EnterPressesTheFocusedButtonOrOkAndEscapeCancels)
{
    dlg.UserFocus(16);
    dlg.UserKey(Msg{MsgType::KeyDown, Key::Return, 16, false});
    EXPECT_EQ(dlg.m_goClicks, 1);
    EXPECT_FALSE(dlg.m_okCalled);

    dlg.UserFocus(11);
    dlg.SetDlgItemText(10, "1");
    dlg.SetDlgItemText(11, "2");
    dlg.UserKey(Msg{MsgType::KeyDown, Key::Return, 11, false});
    EXPECT_TRUE(dlg.m_okCalled);
    EXPECT_EQ(dlg.ModalResult(), IDOK);

    dlg.UserKey(Msg{MsgType::KeyDown, Key::Escape, 11, false});
    EXPECT_TRUE(dlg.m_cancelCalled);
    EXPECT_EQ(dlg.ModalResult(), IDCANCEL);
}

TEST_F(CDialogTest, ChangesFromTwoThreadsLandWhole)
{
    // Each append is one locked change: no line may be torn by the other thread.
    auto writer = [this](char c) {
        for (int i = 0; i < 500; ++i)
            dlg.AppendText(15, std::string(40, c) + "\r\n");
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    const std::string text = dlg.GetDlgItemText(15);
    ASSERT_EQ(text.size(), 1000u * 42u);
    for (std::size_t at = 0; at < text.size(); at += 42) {
        const std::string line = text.substr(at, 42);
        ASSERT_TRUE(line == std::string(40, 'a') + "\r\n" || line == std::string(40, 'b') + "\r\n") << line;
    }
}

} // namespace
