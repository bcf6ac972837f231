#include "framework/CHeadlessHost.h"
#include "tests/framework/FrameworkTestDialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(CHeadlessHost, ModalLoopServesPostedWorkUntilTheDialogEnds)
{
    CHeadlessHost host;
    FrameworkTestDialog dlg(host);
    host.Post([&] { dlg.UserClicked(16); });
    host.Post([&] { dlg.EndDialog(IDCANCEL); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_goClicks, 1);
    EXPECT_FALSE(dlg.IsWindow());
}

TEST(CHeadlessHost, ScriptedModalDialogPlaysTheOperator)
{
    CHeadlessHost host;
    FrameworkTestDialog dlg(host);
    host.ScriptModal(900, [](CDialog& d) {
        d.SetDlgItemText(10, "12");
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_first, 12);
}

TEST(CHeadlessHost, TimerFiresEachPeriodAndNeverCatchesUp)
{
    CHeadlessHost host;
    FrameworkTestDialog dlg(host);
    dlg.CreateControls();
    dlg.SetTimer(1, 20);
    host.PumpFor(250ms);
    // About 12 ticks; wide bounds because the machine may be loaded.
    const auto early = dlg.m_ticks.size();
    EXPECT_GE(early, 4u);
    EXPECT_LE(early, 13u);

    // Block the loop for ten periods: at most one tick may follow at once.
    std::this_thread::sleep_for(200ms);
    host.PumpFor(5ms);
    EXPECT_LE(dlg.m_ticks.size(), early + 1);

    dlg.KillTimer(1);
    const auto stopped = dlg.m_ticks.size();
    host.PumpFor(60ms);
    EXPECT_EQ(dlg.m_ticks.size(), stopped);
    EXPECT_FALSE(host.IsTimerRunning(dlg, 1));
}

TEST(CHeadlessHost, MessageBoxesAnswerAsScriptedFromAnyThread)
{
    CHeadlessHost host;
    FrameworkTestDialog dlg(host);
    host.QueueMessageBoxAnswer(IDCANCEL);
    const int fromWorker = std::async(std::launch::async, [&] { return dlg.MessageBox("worker", "cap"); }).get();
    const int fromUi = dlg.MessageBox("ui", "cap");
    EXPECT_EQ(fromWorker, IDCANCEL);
    EXPECT_EQ(fromUi, IDOK);
    const auto boxes = host.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "worker");
    EXPECT_FALSE(boxes[0].fromUiThread);
    EXPECT_TRUE(boxes[1].fromUiThread);
}

TEST(CHeadlessHost, WaitPumpingServesWorkPostedFromAnotherThread)
{
    CHeadlessHost host;
    std::atomic<bool> served{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(20ms);
        host.Post([&] { served = true; });
    });
    host.WaitPumping([&] { return served.load(); });
    worker.join();
    EXPECT_TRUE(served);
}

} // namespace
