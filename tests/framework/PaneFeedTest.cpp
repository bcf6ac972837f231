#include "framework/PaneFeed.h"
#include "tests/framework/FrameworkTestDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vantrel::PaneFeed;

namespace {

constexpr int kPane = 15;

struct PaneFeedTest : ::testing::Test {
    CHeadlessHost host;
    FrameworkTestDialog dlg{host};
    PaneFeed feed{"<br>"};

    void SetUp() override { dlg.CreateControls(); }

    // What the view takes after each append, in turn.
    std::vector<std::string> Take(const std::vector<std::string>& appends)
    {
        std::vector<std::string> taken;
        for (const auto& text : appends) {
            dlg.AppendText(kPane, text);
            bool restart = true;
            taken.push_back(feed.Catch(dlg, kPane, restart).value_or("(nothing)"));
            EXPECT_FALSE(restart);
        }
        return taken;
    }
};

TEST_F(PaneFeedTest, EachKindOfLineBreakIsOneBreakAlsoWhenCutBetweenAppends)
{
    using Takes = std::vector<std::string>;
    EXPECT_EQ(Take({"a\r\nb\rc\nd\n\re"}), (Takes{"a<br>b<br>c<br>d<br><br>e"}));
    // The LF of a cut CR LF folds to nothing, yet it is something new.
    EXPECT_EQ(Take({"f\r", "\ng", "\r", "\r", "\n"}), (Takes{"f<br>", "g", "<br>", "<br>", ""}));
    // A NUL stays for the view, which drops it after decoding; between CR
    // and LF it leaves the break one.
    EXPECT_EQ(Take({"h\r", std::string("\0\n", 2)}), (Takes{"h<br>", std::string("\0", 1)}));
}

TEST_F(PaneFeedTest, NothingNewIsNoneAndAReplacedPaneRestarts)
{
    bool restart = true;
    EXPECT_EQ(feed.Catch(dlg, kPane, restart), std::nullopt);
    EXPECT_FALSE(restart);
    Take({"old\r"});
    // The new text's LF follows no CR of its own: it is a break.
    dlg.SetDlgItemText(kPane, "\nnew");
    EXPECT_EQ(feed.Catch(dlg, kPane, restart), "<br>new");
    EXPECT_TRUE(restart);
    EXPECT_EQ(feed.Catch(dlg, kPane, restart), std::nullopt);
    EXPECT_FALSE(restart);
}

} // namespace
