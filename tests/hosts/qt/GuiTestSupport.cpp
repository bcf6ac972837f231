#include "GuiTestSupport.h"

#include "res/resource.h"

#include <QApplication>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>

using vantrel::QtDialogView;
using vantrel::QtHost;

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // No display in CI: draw off-screen.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        // Qt's image code splits large conversions over this pool; one
        // thread serves the tests as well and spares the sanitizer Qt's
        // hand-overs between pool threads, which it cannot see.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "gui_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

// Read by ThreadSanitizer at start-up. Qt's image code splits large
// conversions over Qt's global thread pool and joins them on a semaphore
// inside the (uninstrumented) Qt libraries, so the sanitizer cannot see the
// join: it takes the hand-over of each task between the main thread and a
// pool thread for a race. These entries name only that hand-over; races in
// our own code, whose frames are not Qt's, are still reported.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:QRunnable::create\n"
           "race:QThreadPoolPrivate::enqueueTask\n"
           "race:QWaitCondition::~QWaitCondition\n"
           "race:libQt6Gui.so.6\n";
}

namespace {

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
