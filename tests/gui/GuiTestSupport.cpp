#include "GuiTestSupport.h"

#include "res/resource.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // No display in CI: draw off-screen.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "gui_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The modal result of a dialog that the script left open.
constexpr int kScriptEnded = 99;

} // namespace

const MessageEntry<TestDialog> TestDialog::kMessageMap[] = {
    {Notify::Clicked, IDC_START, &TestDialog::OnStart},
    {Notify::Command, ID_TOOLBAR_SETUP, &TestDialog::OnSetup},
    {Notify::Command, ID_TOOLBAR_RUN, &TestDialog::OnRun},
    {Notify::SelChange, IDC_STARTTYPE, &TestDialog::OnStartType},
};

bool TestDialog::OnCmdMsg(Notify code, int id)
{
    return DispatchMessageMap(std::span<const MessageEntry<TestDialog>>(kMessageMap), *this, code, id);
}

bool TestDialog::PreTranslateMessage(const Msg& msg)
{
    keys.push_back(msg);
    return swallowReturn && msg.key == Key::Return;
}

void TestDialog::OnOK()
{
    ++oks;
    CDialog::OnOK();
}

void TestDialog::OnCancel()
{
    ++cancels;
    CDialog::OnCancel();
}

int RunScript(QtHost& host, TestDialog& dlg, const std::function<void(QtDialogView&)>& script)
{
    host.Post([&] {
        QtDialogView* view = host.ViewOf(dlg);
        if (!view || !QTest::qWaitForWindowExposed(view)) {
            ADD_FAILURE() << "the dialog's window did not show";
        } else {
            view->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(view));
            script(*view);
        }
        if (dlg.ModalResult() == 0)
            dlg.EndDialog(kScriptEnded);
    });
    return host.RunModal(dlg);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

QImage Grab(QWidget* widget)
{
    return widget->grab().toImage();
}
