#include "framework/HostCore.h"

#include "framework/CDialog.h"
#include "framework/WinTypes.h"

#include <algorithm>

namespace vantrel {

HostCore::HostCore() : m_uiThread(std::this_thread::get_id()) {}

HostCore::~HostCore() = default;

bool HostCore::IsUiThread() const
{
    return std::this_thread::get_id() == m_uiThread;
}

// ---- modal dialogs -------------------------------------------------------------

int HostCore::RunModal(CDialog& dlg)
{
    HostWindow* owner = OwnerWindow(dlg.Parent());
    dlg.CreateControls();
    Modal& modal = m_modals[&dlg];
    modal.window = OpenWindow(dlg, owner);
    m_modalStack.push_back(&dlg);
    m_boxes.WindowOpened(&dlg);
    dlg.InitDialog();
    if (!modal.ended) {
        // The first paint shows what OnInitDialog made of the controls.
        FlushNow();
        ServeModal(*modal.window, owner, modal.ended);
    }
    HideWindow(*modal.window);
    CloseWindowOf(dlg);
    dlg.DestroyWindow();
    KillTimersOf(dlg);
    std::erase(m_modalStack, &dlg);
    m_changed.Forget(dlg);
    m_modals.erase(&dlg);
    return dlg.ModalResult();
}

void HostCore::EndModal(CDialog& dlg, int)
{
    CloseWindowOf(dlg);
    if (IsUiThread())
        QuitModal(&dlg);
    else
        Post([this, target = &dlg] { QuitModal(target); });
}

void HostCore::QuitModal(const CDialog* dlg)
{
    const auto it = m_modals.find(dlg);
    if (it == m_modals.end())
        return;
    it->second.ended = true;
    WakeModal(*it->second.window);
}

void HostCore::CloseWindowOf(const CDialog& dlg)
{
    // From here on the window takes no more message boxes, and the ones it
    // has are cancelled: a worker waiting for one must not be left hanging.
    CloseCancelled(m_boxes.WindowClosed(&dlg));
}

HostWindow* HostCore::WindowFor(const CDialog* dlg) const
{
    const auto it = m_modals.find(dlg);
    return it == m_modals.end() ? nullptr : it->second.window.get();
}

HostWindow* HostCore::OwnerWindow(const CDialog* dlg) const
{
    if (HostWindow* window = WindowFor(dlg))
        return window;
    return m_modalStack.empty() ? nullptr : WindowFor(m_modalStack.back());
}

HostWindow* HostCore::WindowWhere(const std::function<bool(const HostWindow&)>& match) const
{
    for (const auto& [dlg, modal] : m_modals) {
        if (modal.window && match(*modal.window))
            return modal.window.get();
    }
    return nullptr;
}

// ---- control changes -----------------------------------------------------------

void HostCore::ControlChanged(CDialog& dlg, int id)
{
    if (!m_changed.Mark(dlg, id))
        return;
    if (IsUiThread())
        StartFrame();
    else
        Post([this] { StartFrame(); });
}

void HostCore::FlushNow()
{
    const auto dirty = m_changed.Drain();
    if (dirty.empty())
        return;
    ++m_flushes;
    // A dialog whose window has gone meanwhile is not looked at.
    for (const auto& [dlg, ids] : dirty) {
        if (HostWindow* window = WindowFor(dlg))
            window->Refresh(ids);
    }
}

// ---- timers --------------------------------------------------------------------

void HostCore::SetTimer(CDialog& dlg, int id, int periodMs)
{
    if (IsUiThread())
        StartTimer(&dlg, id, periodMs);
    else
        Post([this, target = &dlg, id, periodMs] { StartTimer(target, id, periodMs); });
}

void HostCore::KillTimer(CDialog& dlg, int id)
{
    if (IsUiThread())
        StopTimer(&dlg, id);
    else
        Post([this, target = &dlg, id] { StopTimer(target, id); });
}

void HostCore::StartTimer(CDialog* dlg, int id, int periodMs)
{
    // Only a dialog with a window has timers, as only a window does.
    if (!WindowFor(dlg))
        return;
    TimerKey& key = m_timers[{dlg, id}];
    if (key == 0) {
        key = m_nextTimer++;
        m_timerTargets[key] = {dlg, id};
    }
    StartNativeTimer(key, std::max(periodMs, 1));
}

void HostCore::StopTimer(const CDialog* dlg, int id)
{
    const auto it = m_timers.find({dlg, id});
    if (it == m_timers.end())
        return;
    StopNativeTimer(it->second);
    m_timerTargets.erase(it->second);
    m_timers.erase(it);
}

void HostCore::KillTimersOf(const CDialog& dlg)
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == &dlg) {
            StopNativeTimer(it->second);
            m_timerTargets.erase(it->second);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void HostCore::TimerFired(TimerKey key)
{
    const auto it = m_timerTargets.find(key);
    if (it == m_timerTargets.end())
        return;
    const auto [dlg, id] = it->second;
    dlg->TimerTick(id);
}

// ---- message boxes --------------------------------------------------------------

int HostCore::MessageBox(CDialog* owner, const std::string& text, const std::string& caption, unsigned type)
{
    const bool ui = IsUiThread();
    const BoxPtr box = m_boxes.Ask(owner, text, caption, type, ui);
    if (!box)
        return IDCANCEL;
    if (ui)
        Show(box, true);
    else
        Post([this, box] { Show(box, false); });
    return m_boxes.WaitForAnswer(*box);
}

void HostCore::Show(const BoxPtr& box, bool blocking)
{
    if (m_boxes.IsAnswered(*box))
        return;
    ShowBox(box, OwnerWindow(box->owner), blocking);
}

void HostCore::BoxClosed(const BoxPtr& box)
{
    // Only the host's cancelling answers IDCANCEL, and that stands.
    m_boxes.Answer(box, IDOK);
}

bool HostCore::IsAnswered(const BoxPtr& box) const
{
    return m_boxes.IsAnswered(*box);
}

void HostCore::ShutDownBoxes()
{
    CloseCancelled(m_boxes.ShutDown());
}

void HostCore::CloseCancelled(const std::vector<BoxPtr>& boxes)
{
    if (boxes.empty())
        return;
    if (IsUiThread())
        CloseBoxes(boxes);
    else
        Post([this, boxes] { CloseBoxes(boxes); });
}

} // namespace vantrel
