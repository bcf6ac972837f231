#include "framework/CHeadlessHost.h"
#include "framework/CDialog.h"
#include "framework/ControlView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using vantrel::ControlKind;
using vantrel::ControlState;
using vantrel::ControlTemplate;
using vantrel::ControlView;
using vantrel::DialogTemplate;
using vantrel::kStyleNone;
using vantrel::ShownControl;

namespace {

const DialogTemplate& KindsTemplate()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 901;
        d.controls = {
            {20, ControlKind::ColorStatic, "cell", {0, 0, 20, 10}, kStyleNone, {}},
            {21, ControlKind::Edit, "", {0, 10, 20, 10}, kStyleNone, {}},
            {22, ControlKind::RichEdit, "", {0, 20, 20, 10}, kStyleNone, {}},
            {23, ControlKind::DropDownList, "", {0, 30, 20, 40}, kStyleNone, {"A"}},
            {24, ControlKind::ProgressH, "", {0, 40, 20, 10}, kStyleNone, {}},
            {25, ControlKind::SkyView, "", {0, 50, 20, 20}, kStyleNone, {}},
            {26, ControlKind::Icon, "", {0, 70, 10, 10}, kStyleNone, {}},
            {27, ControlKind::Button, "Go", {0, 80, 20, 10}, kStyleNone, {}},
        };
        return d;
    }();
    return t;
}

// A toolkit's control that notes which primitives a refresh calls.
class NotingControl : public ControlView {
public:
    NotingControl(const CDialog& dlg, const ControlTemplate& tpl) : ControlView(dlg, tpl) {}

    std::vector<std::string> calls;

private:
    void ShowVisible(bool) override { calls.push_back("visible"); }
    void ShowEnabled(bool) override { calls.push_back("enabled"); }
    void ShowColours(const ControlState&) override { calls.push_back("colours"); }
    void ShowText(const ControlState&) override { calls.push_back("text"); }
    void ShowList(const ControlState&, const ShownControl::Changes&) override { calls.push_back("list"); }
    void ShowBar(const ControlState&, const ShownControl::Changes&) override { calls.push_back("bar"); }
    void ShowPane() override { calls.push_back("pane"); }
    void RepaintSky() override { calls.push_back("sky"); }
    void SelectAllText() override { calls.push_back("select"); }
};

using Calls = std::vector<std::string>;

struct KindCase {
    int id;
    Calls first;          // the first showing
    Calls afterColours;   // after the dialog set colours of its own
};

TEST(ControlView, EachKindShowsItsPartsAndOwnColoursOnlyWhereAndWhenTheyApply)
{
    const KindCase cases[] = {
        {20, {"visible", "enabled", "colours", "text"}, {"colours", "text"}},
        {21, {"visible", "enabled", "text"}, {"colours", "text"}},
        {22, {"visible", "enabled", "pane"}, {"colours", "pane"}},
        {23, {"visible", "enabled", "list"}, {"list"}},
        {24, {"visible", "enabled", "bar"}, {"bar"}},
        {25, {"visible", "enabled", "sky"}, {"sky"}},
        {26, {"visible", "enabled"}, {}},
        {27, {"visible", "enabled", "text"}, {"text"}},
    };
    CHeadlessHost host;
    CDialog dlg(host, KindsTemplate());
    dlg.CreateControls();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ControlTemplate& tpl = *std::find_if(KindsTemplate().controls.begin(), KindsTemplate().controls.end(),
                                                   [&](const ControlTemplate& t) { return t.id == c.id; });
        NotingControl view(dlg, tpl);
        view.Refresh();
        EXPECT_EQ(view.calls, c.first);
        view.calls.clear();
        dlg.SetItemBackColor(c.id, RGB(1, 2, 3));
        view.Refresh();
        EXPECT_EQ(view.calls, c.afterColours);
    }
}

TEST(ControlView, OnlyTheVisibilityOrEnablingThatChangedIsShownAgain)
{
    CHeadlessHost host;
    CDialog dlg(host, KindsTemplate());
    dlg.CreateControls();
    NotingControl view(dlg, KindsTemplate().controls.back());
    view.Refresh();
    view.calls.clear();
    dlg.EnableItem(27, false);
    view.Refresh();
    EXPECT_EQ(view.calls, (Calls{"enabled", "text"}));
    view.calls.clear();
    dlg.ShowItem(27, false);
    view.Refresh();
    EXPECT_EQ(view.calls, (Calls{"visible", "text"}));
}

// A field selects its whole text once per request of the dialog, also when
// the text stays the same; other kinds have nothing to select.
TEST(ControlView, AFieldSelectsItsTextOncePerRequest)
{
    CHeadlessHost host;
    CDialog dlg(host, KindsTemplate());
    dlg.CreateControls();
    const auto& controls = KindsTemplate().controls;
    NotingControl field(dlg, controls[1]);
    NotingControl button(dlg, controls.back());
    dlg.SetDlgItemText(21, "SN-1");
    dlg.SelectAllText(21);
    dlg.SelectAllText(27);
    field.Refresh();
    button.Refresh();
    EXPECT_EQ(field.calls, (Calls{"visible", "enabled", "text", "select"}));
    EXPECT_EQ(button.calls, (Calls{"visible", "enabled", "text"}));
    field.calls.clear();
    dlg.SelectAllText(21);
    field.Refresh();
    EXPECT_EQ(field.calls, (Calls{"text", "select"}));
    field.calls.clear();
    field.Refresh();
    EXPECT_EQ(field.calls, (Calls{"text"}));
}

} // namespace
