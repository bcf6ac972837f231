// The window built from a template: every control at its scaled place with
// the template's text, visibility and enabled state; the frame, the tool bar
// and the font.
#include "GuiTestSupport.h"

#include "hosts/qt/QtColorStatic.h"
#include "hosts/qt/QtHostFactory.h"
#include "res/resource.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>

using vantrel::AboutDialogTemplate;
using vantrel::ControlKind;
using vantrel::ControlTemplate;
using vantrel::DialogTemplate;
using vantrel::kDisabled;
using vantrel::kHidden;
using vantrel::MainDialogTemplate;
using vantrel::QtColorStatic;
using vantrel::QtDialogView;
using vantrel::QtHost;
using vantrel::SaveWindowScreenshot;

namespace {

const char* KindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Static: return "static";
    case ControlKind::ColorStatic: return "coloured text";
    case ControlKind::Edit: return "edit";
    case ControlKind::Button: return "button";
    case ControlKind::DefButton: return "default button";
    case ControlKind::CheckBox: return "check box";
    case ControlKind::GroupBox: return "group box";
    case ControlKind::DropDownList: return "drop-down list";
    case ControlKind::DropDownCombo: return "drop-down combo";
    case ControlKind::ProgressH: return "horizontal bar";
    case ControlKind::ProgressV: return "vertical bar";
    case ControlKind::RichEdit: return "rich edit";
    case ControlKind::SkyView: return "sky view";
    case ControlKind::Icon: return "icon";
    }
    return "?";
}

// The text a widget shows, whatever kind of widget it is.
QString ShownText(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    if (auto* cell = dynamic_cast<QtColorStatic*>(widget))
        return cell->Text();
    return {};
}

bool ShowsText(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Static:
    case ControlKind::ColorStatic:
    case ControlKind::Button:
    case ControlKind::DefButton:
    case ControlKind::CheckBox:
    case ControlKind::GroupBox:
        return true;
    default:
        return false;
    }
}

bool IsCombo(ControlKind kind)
{
    return kind == ControlKind::DropDownList || kind == ControlKind::DropDownCombo;
}

} // namespace

TEST(QtLayout, EveryControlOfTheMainWindowSitsAtItsScaledPlaceAsTheTemplateSays)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [](QtDialogView& view) {
        const DialogTemplate& tpl = MainDialogTemplate();
        const QSize base = view.BaseUnits();
        for (std::size_t i = 0; i < tpl.controls.size(); ++i) {
            const ControlTemplate& c = tpl.controls[i];
            SCOPED_TRACE(testing::Message() << "control " << i << " id " << c.id << " (" << KindName(c.kind) << " \""
                                            << c.text << "\")");
            QWidget* widget = view.TemplateWidget(i);
            ASSERT_NE(widget, nullptr);
            if (c.id != IDC_STATIC) {
                EXPECT_EQ(view.ControlWidget(c.id), widget);
            }

            // Dialog units: x by a quarter of the average character width,
            // y by an eighth of the font height, edges rounded.
            const int left = std::lround(c.rect.x * base.width() / 4.0);
            const int top = std::lround(c.rect.y * base.height() / 8.0);
            const int right = std::lround((c.rect.x + c.rect.width) * base.width() / 4.0);
            const int bottom = std::lround((c.rect.y + c.rect.height) * base.height() / 8.0);
            const QRect place = widget->geometry();
            EXPECT_EQ(place.left(), left);
            EXPECT_EQ(place.top(), top);
            EXPECT_EQ(place.width(), right - left);
            if (IsCombo(c.kind)) {
                // A closed combo is an edit field high, not as high as its list.
                EXPECT_GE(place.height(), 12 * base.height() / 8);
                EXPECT_LE(place.height(), 14 * base.height() / 8);
            } else {
                EXPECT_EQ(place.height(), bottom - top);
            }

            EXPECT_EQ(widget->isVisible(), (c.style & kHidden) == 0);
            EXPECT_EQ(widget->isEnabled(), (c.style & kDisabled) == 0);
            if (ShowsText(c.kind)) {
                EXPECT_EQ(ShownText(widget).toStdString(), c.text);
            }
            if (IsCombo(c.kind)) {
                auto* combo = qobject_cast<QComboBox*>(widget);
                ASSERT_NE(combo, nullptr);
                ASSERT_EQ(combo->count(), static_cast<int>(c.items.size()));
                for (int item = 0; item < combo->count(); ++item)
                    EXPECT_EQ(combo->itemText(item).toStdString(), c.items[item]);
                EXPECT_EQ(combo->isEditable(), c.kind == ControlKind::DropDownCombo);
            }
        }
    });
}

TEST(QtLayout, BaseUnitsComeFromTheDialogFont)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [](QtDialogView& view) {
        const QFontMetrics metrics(view.font());
        const int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        EXPECT_EQ(view.BaseUnits(), QSize((letters / 26 + 1) / 2, metrics.height()));
        EXPECT_EQ(view.font().pointSize(), 10);
    });
}

TEST(QtLayout, MainWindowIsAFixedTopLevelWindowWithCaptionIconAndMinimizeBox)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [](QtDialogView& view) {
        const DialogTemplate& tpl = MainDialogTemplate();
        EXPECT_EQ(view.windowTitle().toStdString(), "Tarvix Vantrel V3.00");
        EXPECT_EQ(view.parentWidget(), nullptr) << "its own task-bar entry";
        EXPECT_EQ(view.size(), view.MapDialogRect({0, 0, tpl.width, tpl.height}).size());
        EXPECT_EQ(view.minimumSize(), view.maximumSize()) << "not resizable";
        EXPECT_TRUE(view.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(view.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(view.windowIcon().isNull());
        EXPECT_FALSE(QApplication::windowIcon().isNull());
    });
}

TEST(QtLayout, ToolBarHasItsThreeButtonsAndCoversNoVisibleControl)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [](QtDialogView& view) {
        QToolBar* bar = view.ToolBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->iconSize(), QSize(32, 32));
        EXPECT_EQ(bar->geometry().topLeft(), QPoint(0, 0));
        std::vector<std::string> buttons;
        for (QAction* action : bar->actions()) {
            buttons.push_back(action->isSeparator() ? "|" : action->text().toStdString());
            if (!action->isSeparator()) {
                EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
            }
        }
        EXPECT_EQ(buttons, (std::vector<std::string>{"Setup", "|", "Run", "Stop"}));

        const DialogTemplate& tpl = MainDialogTemplate();
        for (std::size_t i = 0; i < tpl.controls.size(); ++i) {
            QWidget* widget = view.TemplateWidget(i);
            if (widget->isVisible()) {
                EXPECT_FALSE(bar->geometry().intersects(widget->geometry())) << "control " << i;
            }
        }
    });
}

TEST(QtLayout, DialogWithoutToolBarHasNone)
{
    QtHost host;
    TestDialog dlg(host, AboutDialogTemplate());
    RunScript(host, dlg, [](QtDialogView& view) { EXPECT_EQ(view.ToolBar(), nullptr); });
}

TEST(QtLayout, ChineseTextsHaveGlyphsInTheDialogFont)
{
    QtHost host;
    TestDialog dlg(host, AboutDialogTemplate());
    RunScript(host, dlg, [](QtDialogView& view) {
        QWidget* ok = view.ControlWidget(IDOK);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ShownText(ok).toStdString(), "确定");
        const QFontMetrics metrics(ok->font());
        for (QChar c : ShownText(ok))
            EXPECT_TRUE(metrics.inFont(c)) << "no glyph for U+" << std::hex << static_cast<int>(c.unicode());
    });
}

TEST(QtLayout, ScreenshotWritesTheWindowToAPng)
{
    QtHost host;
    TestDialog dlg(host);
    const std::string path = (std::filesystem::temp_directory_path() / "vantrel_gui_screenshot_test.png").string();
    std::filesystem::remove(path);
    RunScript(host, dlg, [&](QtDialogView& view) {
        ASSERT_TRUE(SaveWindowScreenshot(host, dlg, path));
        const QImage shot(QString::fromStdString(path));
        EXPECT_EQ(shot.size(), view.size());
    });
    EXPECT_FALSE(SaveWindowScreenshot(host, dlg, path)) << "a closed dialog has no window to shoot";
    std::filesystem::remove(path);
}
