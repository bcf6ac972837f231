// Message boxes: shown for the UI thread and for workers, answered by the
// operator, and cancelled with IDCANCEL when their window closes, so that
// no worker is left waiting.
#include "GuiTestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

using vantrel::QtDialogView;
using vantrel::QtHost;

namespace {

QMessageBox* ShownBox()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Asks for a box on a thread of its own, as the reading loop does.
struct WorkerBox {
    explicit WorkerBox(CDialog& dlg)
        : thread([this, &dlg] {
              result = dlg.MessageBox("Port COM3 is busy", "Vantrel", MB_OK | MB_ICONEXCLAMATION);
              answered = true;
          })
    {
    }
    ~WorkerBox()
    {
        if (thread.joinable())
            thread.join();
    }
    std::atomic<int> result{0};
    std::atomic<bool> answered{false};
    std::thread thread;
};

} // namespace

TEST(QtMessageBox, WorkersBoxIsShownWithItsTextAndAnsweredOk)
{
    QtHost host;
    TestDialog dlg(host);
    std::optional<WorkerBox> worker;
    RunScript(host, dlg, [&](QtDialogView& view) {
        worker.emplace(dlg);
        ASSERT_TRUE(PumpUntil([] { return ShownBox() != nullptr; }));
        QMessageBox* box = ShownBox();
        EXPECT_EQ(box->text().toStdString(), "Port COM3 is busy");
        EXPECT_EQ(box->windowTitle().toStdString(), "Vantrel");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->parentWidget(), &view);
        EXPECT_FALSE(worker->answered);
        box->button(QMessageBox::Ok)->click();
        EXPECT_TRUE(PumpUntil([&] { return worker->answered.load(); }));
    });
    worker->thread.join();
    EXPECT_EQ(worker->result, IDOK);
}

TEST(QtMessageBox, WorkersBoxIsCancelledWhenItsWindowCloses)
{
    QtHost host;
    TestDialog dlg(host);
    std::optional<WorkerBox> worker;
    RunScript(host, dlg, [&](QtDialogView&) {
        worker.emplace(dlg);
        ASSERT_TRUE(PumpUntil([] { return ShownBox() != nullptr; }));
        dlg.EndDialog(IDCANCEL);
    });
    // Joining would hang here if the worker were left waiting.
    worker->thread.join();
    EXPECT_EQ(worker->result, IDCANCEL);
    EXPECT_TRUE(PumpUntil([] { return ShownBox() == nullptr; })) << "the box is gone with its window";
}

TEST(QtMessageBox, WorkersBoxForAClosedWindowIsCancelledAtOnce)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [](QtDialogView&) {});
    WorkerBox worker(dlg);
    worker.thread.join();
    EXPECT_EQ(worker.result, IDCANCEL);
    EXPECT_EQ(ShownBox(), nullptr);
}

TEST(QtMessageBox, UiThreadWaitingForAWorkerServesTheWorkersBox)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView&) {
        QTimer operatorHand;
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            if (QMessageBox* box = ShownBox())
                box->button(QMessageBox::Ok)->click();
        });
        operatorHand.start(10);
        WorkerBox worker(dlg);
        host.WaitPumping([&] { return worker.answered.load(); });
        EXPECT_EQ(worker.result, IDOK);
    });
}

TEST(QtMessageBox, UiThreadsBoxIsCancelledWhenItsWindowCloses)
{
    QtHost host;
    TestDialog dlg(host);
    int result = 0;
    RunScript(host, dlg, [&](QtDialogView& view) {
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QMessageBox* box = ShownBox()) {
                EXPECT_EQ(box->parentWidget(), &view);
                closer.stop();
                dlg.EndDialog(IDCANCEL);
            }
        });
        closer.start(10);
        result = dlg.MessageBox("Please enter an integer.", "Vantrel");
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(QtMessageBox, BoxesStillOpenWhenTheHostEndsAreCancelled)
{
    std::future<int> result;
    {
        QtHost host;
        result = std::async(std::launch::async, [&] { return host.MessageBox(nullptr, "Closing", "Vantrel", MB_OK); });
        ASSERT_TRUE(PumpUntil([] { return ShownBox() != nullptr; }));
    }
    EXPECT_EQ(result.get(), IDCANCEL);
}
