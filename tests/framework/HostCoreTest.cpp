#include "framework/HostCore.h"
#include "tests/framework/FrameworkTestDialog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

using vantrel::HostCore;
using vantrel::HostWindow;

namespace {

// A toolkit's window that notes what the core asks of it.
class NotingWindow : public HostWindow {
public:
    NotingWindow(const CDialog& dlg, HostWindow* owner) : HostWindow(dlg), owner(owner) {}

    HostWindow* const owner;
    std::vector<int> refreshed;
    std::vector<int> focused;
    bool hidden = false;

private:
    void RefreshControl(int id) override { refreshed.push_back(id); }
    void FocusControl(int id) override { focused.push_back(id); }
};

// The toolkit's primitives played by a queue of posted work: its modal
// loop serves the queue, its timers fire when a test says so, and its boxes
// stay open until a test closes them.
class ToolkitHost : public HostCore {
public:
    struct Shown {
        BoxPtr box;
        HostWindow* owner;
        bool blocking;
    };

    ~ToolkitHost() override { ShutDownBoxes(); }

    void Post(std::function<void()> task) override
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        m_wake.notify_one();
    }
    void WaitPumping(const std::function<bool()>& done) override
    {
        while (!done())
            RunOne();
    }

    using HostCore::BoxClosed;
    using HostCore::TimerFired;
    using HostCore::WindowFor;

    NotingWindow* NotedWindow(const CDialog& dlg) const { return static_cast<NotingWindow*>(WindowFor(&dlg)); }

    std::map<TimerKey, int> running; // key → period
    std::vector<std::thread::id> timerThreads;
    int frames = 0;
    std::vector<Shown> shown;
    std::vector<BoxPtr> closed;

private:
    std::unique_ptr<HostWindow> OpenWindow(CDialog& dlg, HostWindow* owner) override
    {
        return std::make_unique<NotingWindow>(dlg, owner);
    }
    void ServeModal(HostWindow&, HostWindow*, const bool& ended) override
    {
        while (!ended)
            RunOne();
    }
    void WakeModal(HostWindow&) override
    {
        Post([] {});
    }
    void HideWindow(HostWindow& window) override { static_cast<NotingWindow&>(window).hidden = true; }
    void StartNativeTimer(TimerKey key, int periodMs) override
    {
        running[key] = periodMs;
        timerThreads.push_back(std::this_thread::get_id());
    }
    void StopNativeTimer(TimerKey key) override { running.erase(key); }
    void StartFrame() override { ++frames; }
    void ShowBox(const BoxPtr& box, HostWindow* owner, bool blocking) override
    {
        shown.push_back({box, owner, blocking});
        // The UI thread's own box is closed by the operator at once.
        if (blocking)
            BoxClosed(box);
    }
    void CloseBoxes(const std::vector<BoxPtr>& boxes) override { closed.insert(closed.end(), boxes.begin(), boxes.end()); }

    void RunOne()
    {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_tasks.empty(); });
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
};

// Runs `body` inside the modal loop of a test dialog, then ends the dialog.
void WhileModal(ToolkitHost& host, FrameworkTestDialog& dlg, const std::function<void()>& body)
{
    host.Post([&] {
        body();
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(HostCore, NestedDialogBelongsToTheInnermostWindowAndEachWindowGoesWithItsDialog)
{
    ToolkitHost host;
    FrameworkTestDialog outer(host);
    FrameworkTestDialog inner(host);
    NotingWindow* outerWindow = nullptr;
    HostWindow* innerOwner = nullptr;
    WhileModal(host, outer, [&] {
        outerWindow = host.NotedWindow(outer);
        WhileModal(host, inner, [&] { innerOwner = host.NotedWindow(inner)->owner; });
        EXPECT_EQ(host.NotedWindow(inner), nullptr);
        EXPECT_FALSE(inner.IsWindow());
    });
    EXPECT_NE(outerWindow, nullptr);
    EXPECT_EQ(innerOwner, outerWindow);
    EXPECT_EQ(host.NotedWindow(outer), nullptr);
}

TEST(HostCore, TimersKeepOneKeyPerDialogAndIdAndStopWithTheirWindow)
{
    ToolkitHost host;
    FrameworkTestDialog dlg(host);
    dlg.CreateControls();
    dlg.SetTimer(1, 100);
    EXPECT_TRUE(host.running.empty()) << "a dialog without a window has no timers";

    WhileModal(host, dlg, [&] {
        dlg.SetTimer(1, 100);
        dlg.SetTimer(1, 50);
        dlg.SetTimer(2, 0);
        ASSERT_EQ(host.running.size(), 2u);
        const auto [key1, period1] = *host.running.begin();
        const auto [key2, period2] = *host.running.rbegin();
        EXPECT_EQ(period1, 50);
        EXPECT_EQ(period2, 1) << "a timer needs a period";

        host.TimerFired(key1);
        host.TimerFired(key2);
        dlg.KillTimer(1);
        host.TimerFired(key1);
        EXPECT_EQ(dlg.m_ticks, (std::vector<int>{1, 2})) << "a stopped timer's late tick is dropped";

        // A worker's timer starts on the UI thread.
        std::thread([&] { dlg.SetTimer(3, 10); }).join();
        host.WaitPumping([&] { return host.running.size() == 2; });
        EXPECT_EQ(host.timerThreads.back(), std::this_thread::get_id());
    });
    EXPECT_TRUE(host.running.empty());
}

TEST(HostCore, ChangesFromAnyThreadAreShownByOneFlushAndTheFocusFollows)
{
    ToolkitHost host;
    FrameworkTestDialog dlg(host);
    WhileModal(host, dlg, [&] {
        NotingWindow& window = *host.NotedWindow(dlg);
        window.refreshed.clear();
        const int frames = host.frames;
        const std::size_t flushes = host.FlushCount();
        std::thread worker([&] {
            for (int i = 0; i < 100; ++i) {
                dlg.SetDlgItemText(10, std::to_string(i));
                dlg.SetDlgItemText(11, std::to_string(i));
            }
        });
        worker.join();
        dlg.SetFocusItem(11);
        host.WaitPumping([&] { return host.frames > frames; });
        EXPECT_EQ(host.frames, frames + 1);
        host.FlushNow();
        host.FlushNow();
        EXPECT_EQ(host.FlushCount(), flushes + 1);
        EXPECT_EQ(window.refreshed, (std::vector<int>{10, 11}));
        EXPECT_EQ(window.focused, (std::vector<int>{11}));
    });
}

TEST(HostCore, BoxesAreShownInFrontOfTheirWindowAndAnsweredWhenTheyCloseOrTheWindowDoes)
{
    ToolkitHost host;
    FrameworkTestDialog dlg(host);
    WhileModal(host, dlg, [&] {
        EXPECT_EQ(host.MessageBox(&dlg, "own", "Test", 0), IDOK);
        ASSERT_EQ(host.shown.size(), 1u);
        EXPECT_TRUE(host.shown[0].blocking);
        EXPECT_EQ(host.shown[0].owner, host.NotedWindow(dlg));

        // A worker's box: answered OK when its window closes.
        auto answered = std::async(std::launch::async, [&] { return host.MessageBox(&dlg, "worker", "Test", 0); });
        host.WaitPumping([&] { return host.shown.size() == 2; });
        EXPECT_FALSE(host.shown[1].blocking);
        host.BoxClosed(host.shown[1].box);
        EXPECT_EQ(answered.get(), IDOK);

        // One still open when the dialog ends: cancelled, and its window closed.
        auto cancelled = std::async(std::launch::async, [&] { return host.MessageBox(&dlg, "left", "Test", 0); });
        host.WaitPumping([&] { return host.shown.size() == 3; });
        dlg.EndDialog(IDCANCEL);
        EXPECT_EQ(cancelled.get(), IDCANCEL);
        ASSERT_EQ(host.closed.size(), 1u);
        EXPECT_EQ(host.closed[0], host.shown[2].box);
    });
    // The window takes no more boxes: a worker's is cancelled at once.
    EXPECT_EQ(std::async(std::launch::async, [&] { return host.MessageBox(&dlg, "late", "Test", 0); }).get(), IDCANCEL);
    EXPECT_EQ(host.shown.size(), 3u);
}

} // namespace
