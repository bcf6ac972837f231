#include "framework/CHeadlessHost.h"

#include "framework/CDialog.h"

#include <algorithm>

CHeadlessHost::CHeadlessHost() : m_uiThread(std::this_thread::get_id()) {}

CHeadlessHost::~CHeadlessHost() = default;

void CHeadlessHost::AdoptCurrentThread()
{
    std::lock_guard lock(m_mutex);
    m_uiThread = std::this_thread::get_id();
}

bool CHeadlessHost::IsUiThread() const
{
    std::lock_guard lock(m_mutex);
    return m_uiThread == std::this_thread::get_id();
}

int CHeadlessHost::RunModal(CDialog& dlg)
{
    dlg.CreateControls();
    m_modalStack.push_back(&dlg);
    dlg.InitDialog();

    ModalScript script;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_scripts.find(dlg.Template().id);
        if (it != m_scripts.end())
            script = it->second;
    }
    int result = IDCANCEL;
    if (script) {
        result = script(dlg);
    } else {
        WaitPumping([&] {
            std::lock_guard lock(m_mutex);
            return std::find(m_ended.begin(), m_ended.end(), &dlg) != m_ended.end();
        });
        result = dlg.ModalResult();
    }
    {
        std::lock_guard lock(m_mutex);
        m_ended.erase(std::remove(m_ended.begin(), m_ended.end(), &dlg), m_ended.end());
    }
    std::erase(m_modalStack, &dlg);
    dlg.DestroyWindow();
    {
        // A destroyed dialog keeps no timers.
        std::lock_guard lock(m_mutex);
        std::erase_if(m_timers, [&](const auto& entry) { return entry.first.first == &dlg; });
    }
    return result;
}

void CHeadlessHost::EndModal(CDialog& dlg, int)
{
    {
        std::lock_guard lock(m_mutex);
        m_ended.push_back(&dlg);
    }
    m_wake.notify_all();
}

void CHeadlessHost::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_all();
}

void CHeadlessHost::SetTimer(CDialog& dlg, int id, int periodMs)
{
    const auto period = std::chrono::milliseconds(std::max(periodMs, 1));
    {
        std::lock_guard lock(m_mutex);
        m_timers[{&dlg, id}] = Timer{period, Clock::now() + period};
    }
    m_wake.notify_all();
}

void CHeadlessHost::KillTimer(CDialog& dlg, int id)
{
    std::lock_guard lock(m_mutex);
    m_timers.erase({&dlg, id});
}

bool CHeadlessHost::IsTimerRunning(const CDialog& dlg, int id) const
{
    std::lock_guard lock(m_mutex);
    return m_timers.count({&dlg, id}) != 0;
}

int CHeadlessHost::MessageBox(CDialog*, const std::string& text, const std::string& caption, unsigned type)
{
    std::lock_guard lock(m_mutex);
    m_boxes.push_back(ShownBox{text, caption, type, m_uiThread == std::this_thread::get_id()});
    if (m_answers.empty())
        return IDOK;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void CHeadlessHost::ControlChanged(CDialog&, int)
{
    ++m_changes;
}

void CHeadlessHost::ScriptModal(int templateId, ModalScript script)
{
    std::lock_guard lock(m_mutex);
    m_scripts[templateId] = std::move(script);
}

void CHeadlessHost::QueueMessageBoxAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<CHeadlessHost::ShownBox> CHeadlessHost::MessageBoxes() const
{
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

void CHeadlessHost::ClearMessageBoxes()
{
    std::lock_guard lock(m_mutex);
    m_boxes.clear();
}

bool CHeadlessHost::RunDueTimer()
{
    const CDialog* target = nullptr;
    int id = 0;
    {
        std::lock_guard lock(m_mutex);
        const auto now = Clock::now();
        for (auto& [key, timer] : m_timers) {
            if (timer.due <= now) {
                target = key.first;
                id = key.second;
                // The next tick is one period after this one, or one period
                // from now when the loop was blocked past it: never a burst.
                timer.due += timer.period;
                if (timer.due <= now)
                    timer.due = now + timer.period;
                break;
            }
        }
    }
    if (!target)
        return false;
    const_cast<CDialog*>(target)->TimerTick(id);
    return true;
}

void CHeadlessHost::ServeOnce(Clock::time_point deadline)
{
    std::function<void()> task;
    {
        std::unique_lock lock(m_mutex);
        if (m_tasks.empty()) {
            auto wakeAt = deadline;
            for (const auto& [key, timer] : m_timers)
                wakeAt = std::min(wakeAt, timer.due);
            m_wake.wait_until(lock, wakeAt, [&] { return !m_tasks.empty(); });
        }
        if (!m_tasks.empty()) {
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
    }
    if (task)
        task();
    RunDueTimer();
}

void CHeadlessHost::WaitPumping(const std::function<bool()>& done)
{
    // A short slice keeps `done` polled even when nothing wakes the loop.
    constexpr auto kSlice = std::chrono::milliseconds(10);
    while (!done())
        ServeOnce(Clock::now() + kSlice);
}

void CHeadlessHost::PumpFor(std::chrono::milliseconds duration)
{
    const auto end = Clock::now() + duration;
    while (Clock::now() < end)
        ServeOnce(std::min(end, Clock::now() + std::chrono::milliseconds(10)));
}

bool CHeadlessHost::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        ServeOnce(std::min(end, Clock::now() + std::chrono::milliseconds(10)));
    }
    return true;
}
