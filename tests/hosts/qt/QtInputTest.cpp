// The operator's input reaching the dialog: clicks, commands, selections,
// typing, focus, Enter and Escape, the close box, the background menu and
// timer ticks.
#include "GuiTestSupport.h"

#include "res/StringTable.h"
#include "res/resource.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using vantrel::AboutDialogTemplate;
using vantrel::LoadResString;
using vantrel::QtDialogView;
using vantrel::QtHost;

namespace {

QComboBox* Combo(QtDialogView& view, int id)
{
    return qobject_cast<QComboBox*>(view.ControlWidget(id));
}

QLineEdit* Edit(QtDialogView& view, int id)
{
    return qobject_cast<QLineEdit*>(view.ControlWidget(id));
}

QWidget* ToolButton(QtDialogView& view, const QString& label)
{
    for (QAction* action : view.ToolBar()->actions()) {
        if (action->text() == label)
            return view.ToolBar()->widgetForAction(action);
    }
    return nullptr;
}

struct InputCase {
    const char* name;
    std::function<void(QtDialogView&)> act;
    std::function<void(TestDialog&, QtDialogView&)> check;
};

} // namespace

TEST(QtInput, OperatorInputReachesTheDialog)
{
    const std::vector<InputCase> cases = {
        {"a click on Start reaches its handler",
         [](QtDialogView& view) { QTest::mouseClick(view.ControlWidget(IDC_START), Qt::LeftButton); },
         [](TestDialog& dlg, QtDialogView&) { EXPECT_EQ(dlg.startClicks, 1); }},
        {"a click on a disabled button reaches nothing",
         [](QtDialogView& view) { QTest::mouseClick(view.ControlWidget(IDC_STOP), Qt::LeftButton); },
         [](TestDialog& dlg, QtDialogView&) { EXPECT_EQ(dlg.startClicks, 0); }},
        {"tool-bar buttons deliver their commands",
         [](QtDialogView& view) {
             QTest::mouseClick(ToolButton(view, "Setup"), Qt::LeftButton);
             QTest::mouseClick(ToolButton(view, "Run"), Qt::LeftButton);
         },
         [](TestDialog& dlg, QtDialogView&) {
             EXPECT_EQ(dlg.commands, (std::vector<int>{ID_TOOLBAR_SETUP, ID_TOOLBAR_RUN}));
         }},
        {"a click on the check box toggles its state",
         [](QtDialogView& view) { QTest::mouseClick(view.ControlWidget(IDC_SAVELOG), Qt::LeftButton); },
         [](TestDialog& dlg, QtDialogView& view) {
             EXPECT_EQ(dlg.GetCheck(IDC_SAVELOG), 1);
             EXPECT_TRUE(qobject_cast<QCheckBox*>(view.ControlWidget(IDC_SAVELOG))->isChecked());
         }},
        {"choosing a start type selects it and notifies the dialog",
         [](QtDialogView& view) {
             QComboBox* combo = Combo(view, IDC_STARTTYPE);
             combo->setFocus();
             QTest::keyClick(combo, Qt::Key_Down);
             QTest::keyClick(combo, Qt::Key_Down);
         },
         [](TestDialog& dlg, QtDialogView&) {
             EXPECT_EQ(dlg.startTypeChanges, 2);
             EXPECT_EQ(dlg.GetCurSel(IDC_STARTTYPE), 1);
             EXPECT_EQ(dlg.GetDlgItemText(IDC_STARTTYPE), "COLD");
         }},
        {"letters typed into the command combo become capitals at once",
         [](QtDialogView& view) {
             QLineEdit* edit = Combo(view, IDC_COMMAND)->lineEdit();
             edit->setFocus();
             QTest::keyClicks(edit, "at+cgpspwr=1");
         },
         [](TestDialog& dlg, QtDialogView& view) {
             EXPECT_EQ(Combo(view, IDC_COMMAND)->lineEdit()->text().toStdString(), "AT+CGPSPWR=1");
             EXPECT_EQ(dlg.GetDlgItemText(IDC_COMMAND), "AT+CGPSPWR=1");
         }},
        {"typing into an edit field changes its text in the dialog",
         [](QtDialogView& view) {
             Edit(view, IDC_TESTTIMES)->setFocus();
             QTest::keyClicks(Edit(view, IDC_TESTTIMES), "12");
         },
         [](TestDialog& dlg, QtDialogView&) { EXPECT_EQ(dlg.GetDlgItemText(IDC_TESTTIMES), "12"); }},
        {"the keyboard focus is the dialog's focus",
         [](QtDialogView& view) { Edit(view, IDC_TIMELIMIT)->setFocus(); },
         [](TestDialog& dlg, QtDialogView&) { EXPECT_EQ(dlg.GetFocusItem(), IDC_TIMELIMIT); }},
        {"the dialog moves the keyboard focus",
         [](QtDialogView& view) {
             view.Dialog().SetFocusItem(IDC_TESTTIMES);
             PumpUntil([&] { return view.focusWidget() == view.ControlWidget(IDC_TESTTIMES); });
         },
         [](TestDialog& dlg, QtDialogView& view) {
             EXPECT_EQ(view.focusWidget(), view.ControlWidget(IDC_TESTTIMES));
             EXPECT_EQ(dlg.GetFocusItem(), IDC_TESTTIMES);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtHost host;
        TestDialog dlg(host);
        RunScript(host, dlg, [&](QtDialogView& view) {
            c.act(view);
            host.FlushNow();
            c.check(dlg, view);
        });
    }
}

TEST(QtInput, EnterGoesToTheDialogAndNeverToTheToolkit)
{
    struct KeyCase {
        const char* name;
        int focusId;
        bool comboEdit;
        // Keys typed into an editable combo box reach the box, which hands
        // them to its field; a test may also give them to the field itself.
        bool toField = false;
    };
    const std::vector<KeyCase> cases = {
        {"Enter in the command combo, as the window system delivers it", IDC_COMMAND, true},
        {"Enter in the command combo's edit field", IDC_COMMAND, true, true},
        {"Enter in an edit field", IDC_UTCTIME, false},
        {"Enter on a button", IDC_START, false},
        {"Enter in a drop-down list", IDC_STARTTYPE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtHost host;
        TestDialog dlg(host);
        const int result = RunScript(host, dlg, [&](QtDialogView& view) {
            QWidget* target = view.ControlWidget(c.focusId);
            if (c.toField)
                target = Combo(view, c.focusId)->lineEdit();
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Enter);
            ASSERT_EQ(dlg.keys.size(), 2u);
            for (const Msg& msg : dlg.keys) {
                EXPECT_EQ(msg.type, MsgType::KeyDown);
                EXPECT_EQ(msg.key, Key::Return);
                EXPECT_EQ(msg.focusId, c.focusId);
                EXPECT_EQ(msg.inComboEdit, c.comboEdit);
            }
            EXPECT_TRUE(view.isVisible());
        });
        EXPECT_EQ(dlg.startClicks, 0) << "Enter pressed no button";
        EXPECT_EQ(dlg.oks, 0);
        EXPECT_EQ(dlg.cancels, 0);
        EXPECT_EQ(result, 99) << "the window stayed open until the script ended it";
    }
}

TEST(QtInput, EnterThatTheDialogLeavesAloneTakesTheDialogsOwnWay)
{
    QtHost host;
    TestDialog dlg(host, AboutDialogTemplate());
    dlg.swallowReturn = false;
    const int result = RunScript(host, dlg, [&](QtDialogView& view) {
        QTest::keyClick(view.ControlWidget(IDOK), Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.oks, 1);
}

TEST(QtInput, EscapeAndTheCloseBoxEndTheDialogThroughOnCancel)
{
    const std::vector<std::pair<const char*, std::function<void(QtDialogView&)>>> cases = {
        {"Escape in an edit field", [](QtDialogView& view) { QTest::keyClick(view.ControlWidget(IDC_UTCTIME), Qt::Key_Escape); }},
        {"the close box", [](QtDialogView& view) { view.close(); }},
    };
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        QtHost host;
        TestDialog dlg(host);
        const int result = RunScript(host, dlg, act);
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(dlg.cancels, 1);
        EXPECT_FALSE(dlg.IsWindow());
    }
}

TEST(QtInput, BackgroundMenuOffersTheSystemMenuItemsOfTheDialog)
{
    QtHost host;
    TestDialog dlg(host);
    dlg.AppendSystemMenuItem(IDM_ABOUTBOX, LoadResString(IDS_ABOUTBOX));
    std::string itemText;
    RunScript(host, dlg, [&](QtDialogView& view) {
        // The menu runs its own loop; pick its item from inside it.
        QTimer picker;
        QObject::connect(&picker, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || menu->actions().isEmpty())
                return;
            picker.stop();
            itemText = menu->actions().front()->text().toStdString();
            menu->setActiveAction(menu->actions().front());
            QTest::keyClick(menu, Qt::Key_Return);
        });
        picker.start(10);
        const QPoint background(view.width() - 4, view.height() - 4);
        QContextMenuEvent event(QContextMenuEvent::Mouse, background, view.mapToGlobal(background));
        QApplication::sendEvent(&view, &event);
    });
    EXPECT_EQ(itemText, LoadResString(IDS_ABOUTBOX));
    EXPECT_EQ(dlg.sysCommands, (std::vector<unsigned>{IDM_ABOUTBOX}));
}

TEST(QtInput, TimerTicksReachTheDialogUntilKilled)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView&) {
        dlg.SetTimer(1, 10);
        EXPECT_TRUE(PumpUntil([&] { return dlg.ticks.size() >= 3; }));
        dlg.KillTimer(1);
        const std::size_t ticks = dlg.ticks.size();
        QTest::qWait(100);
        EXPECT_EQ(dlg.ticks.size(), ticks);
        EXPECT_EQ(dlg.ticks.front(), 1);
    });
}
