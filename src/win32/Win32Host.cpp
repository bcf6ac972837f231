#include "win32/Win32Host.h"

#include "framework/CDialog.h"
#include "win32/Utf16.h"
#include "win32/Win32Artwork.h"
#include "win32/Win32DialogWindow.h"
#include "win32/Win32SkyView.h"

#include <algorithm>

namespace {

// One flush per frame of a 60-Hz screen: changes closer together than this
// are shown together.
constexpr UINT kFrameMs = 16;
// How often WaitPumping looks at its condition when nothing else wakes it.
constexpr DWORD kPollMs = 5;

constexpr UINT kTaskMessage = WM_APP + 1;      // lParam: a std::function<void()> to run and delete
constexpr UINT kFlushSoonMessage = WM_APP + 2; // starts the frame's flush timer
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kFirstDialogTimer = 2;

constexpr const wchar_t* kHostWindowClass = L"VantrelHostWindow";

// The message box being shown by this thread, until its window is known.
thread_local HWND* t_boxWindow = nullptr;
thread_local HHOOK t_boxHook = nullptr;

void RegisterHostWindowClass(WNDPROC proc)
{
    static const bool registered = [proc] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kHostWindowClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

void EndBoxHook()
{
    if (t_boxHook)
        UnhookWindowsHookEx(t_boxHook);
    t_boxHook = nullptr;
    t_boxWindow = nullptr;
}

} // namespace

Win32Host::Win32Host() : m_uiThread(GetCurrentThreadId()), m_nextTimer(kFirstDialogTimer)
{
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    Win32SkyView::Register();
    RegisterHostWindowClass(HostWindowProc);
    m_hostWindow = CreateWindowExW(0, kHostWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(m_hostWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_smallIcon = MakeProgramIcon(GetSystemMetrics(SM_CXSMICON));
    m_bigIcon = MakeProgramIcon(GetSystemMetrics(SM_CXICON));
}

Win32Host::~Win32Host()
{
    CloseCancelled(m_boxes.ShutDown());
    // Work that was posted and not yet run is dropped.
    MSG msg;
    while (PeekMessageW(&msg, m_hostWindow, kTaskMessage, kTaskMessage, PM_REMOVE))
        delete reinterpret_cast<std::function<void()>*>(msg.lParam);
    DestroyWindow(m_hostWindow);
    // Every dialog window that showed them is closed by now.
    if (m_smallIcon)
        DestroyIcon(m_smallIcon);
    if (m_bigIcon)
        DestroyIcon(m_bigIcon);
}

bool Win32Host::IsUiThread() const
{
    return GetCurrentThreadId() == m_uiThread;
}

LRESULT CALLBACK Win32Host::HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (host)
        return host->HostMessage(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT Win32Host::HostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kTaskMessage: {
        const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
        (*task)();
        return 0;
    }
    case kFlushSoonMessage:
        ::SetTimer(m_hostWindow, kFrameTimer, kFrameMs, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == kFrameTimer) {
            ::KillTimer(m_hostWindow, kFrameTimer);
            FlushNow();
        } else {
            Tick(wParam);
        }
        return 0;
    default:
        return DefWindowProcW(m_hostWindow, message, wParam, lParam);
    }
}

// ---- modal dialogs -------------------------------------------------------------

int Win32Host::RunModal(CDialog& dlg)
{
    HWND owner = ParentWindow(dlg.Parent());
    dlg.CreateControls();
    Modal& modal = m_modals[&dlg];
    modal.window = std::make_unique<Win32DialogWindow>(dlg, owner, m_smallIcon, m_bigIcon);
    HWND hwnd = modal.window->Handle();
    m_modalStack.push_back(&dlg);
    m_boxes.WindowOpened(&dlg);
    dlg.InitDialog();
    if (!modal.ended) {
        // The first paint shows what OnInitDialog made of the controls.
        FlushNow();
        modal.window->AddSystemMenuItems();
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
        // Modal: the window it belongs to takes no input meanwhile.
        if (owner)
            EnableWindow(owner, FALSE);
        while (!modal.ended) {
            MSG msg;
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got <= 0) {
                // A quit request ends this loop and the ones around it.
                if (got == 0)
                    PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            Dispatch(msg);
        }
        // Before the window goes, so that the owner becomes active again.
        if (owner)
            EnableWindow(owner, TRUE);
    }
    ShowWindow(hwnd, SW_HIDE);
    CloseWindowOf(dlg);
    dlg.DestroyWindow();
    KillTimersOf(dlg);
    std::erase(m_modalStack, &dlg);
    m_changed.Forget(dlg);
    m_modals.erase(&dlg);
    return dlg.ModalResult();
}

void Win32Host::EndModal(CDialog& dlg, int)
{
    CloseWindowOf(dlg);
    if (IsUiThread())
        QuitModal(&dlg);
    else
        Post([this, target = &dlg] { QuitModal(target); });
}

void Win32Host::QuitModal(const CDialog* dlg)
{
    const auto it = m_modals.find(dlg);
    if (it == m_modals.end())
        return;
    it->second.ended = true;
    // Wakes the modal loop, which may be waiting for a message.
    PostMessageW(m_hostWindow, WM_NULL, 0, 0);
}

void Win32Host::CloseWindowOf(CDialog& dlg)
{
    // From here on the window takes no more message boxes, and the ones it
    // has are cancelled: a worker waiting for one must not be left hanging.
    CloseCancelled(m_boxes.WindowClosed(&dlg));
}

HWND Win32Host::WindowOf(const CDialog& dlg) const
{
    const Win32DialogWindow* window = WindowFor(&dlg);
    return window ? window->Handle() : nullptr;
}

Win32DialogWindow* Win32Host::WindowFor(const CDialog* dlg) const
{
    const auto it = m_modals.find(dlg);
    return it == m_modals.end() ? nullptr : it->second.window.get();
}

Win32DialogWindow* Win32Host::DialogWindowOf(HWND hwnd) const
{
    if (!hwnd)
        return nullptr;
    for (const auto& [dlg, modal] : m_modals) {
        if (modal.window && modal.window->Handle() == hwnd)
            return modal.window.get();
    }
    return nullptr;
}

HWND Win32Host::ParentWindow(const CDialog* dlg) const
{
    if (const Win32DialogWindow* window = WindowFor(dlg))
        return window->Handle();
    // A dialog without a window of its own to belong to belongs to the
    // active one: the innermost modal window.
    return m_modalStack.empty() ? nullptr : WindowOf(*m_modalStack.back());
}

void Win32Host::Dispatch(MSG& msg)
{
    // The focus may have moved since the last message (a handler set it):
    // the dialog knows where it is before it takes a key.
    NoteFocus();
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    Win32DialogWindow* window = DialogWindowOf(root);
    if (window && window->TakeKey(msg))
        return;
    // The dialog manager moves the focus with Tab and the arrows.
    if (!window || !IsDialogMessageW(root, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    NoteFocus();
}

void Win32Host::NoteFocus()
{
    HWND focus = GetFocus();
    if (Win32DialogWindow* focused = DialogWindowOf(focus ? GetAncestor(focus, GA_ROOT) : nullptr))
        focused->NoteFocus();
}

// ---- control changes -----------------------------------------------------------

void Win32Host::ControlChanged(CDialog& dlg, int id)
{
    if (!m_changed.Mark(dlg, id))
        return;
    if (IsUiThread())
        ::SetTimer(m_hostWindow, kFrameTimer, kFrameMs, nullptr);
    else
        PostMessageW(m_hostWindow, kFlushSoonMessage, 0, 0);
}

void Win32Host::FlushNow()
{
    const auto dirty = m_changed.Drain();
    if (dirty.empty())
        return;
    ++m_flushes;
    // A dialog whose window has gone meanwhile is not looked at.
    for (const auto& [dlg, ids] : dirty) {
        if (Win32DialogWindow* window = WindowFor(dlg))
            window->Refresh(ids);
    }
}

// ---- posted work, timers, waiting --------------------------------------------

void Win32Host::Post(std::function<void()> task)
{
    auto* posted = new std::function<void()>(std::move(task));
    if (!PostMessageW(m_hostWindow, kTaskMessage, 0, reinterpret_cast<LPARAM>(posted)))
        delete posted;
}

void Win32Host::SetTimer(CDialog& dlg, int id, int periodMs)
{
    if (IsUiThread())
        StartTimer(&dlg, id, periodMs);
    else
        Post([this, target = &dlg, id, periodMs] { StartTimer(target, id, periodMs); });
}

void Win32Host::KillTimer(CDialog& dlg, int id)
{
    if (IsUiThread())
        StopTimer(&dlg, id);
    else
        Post([this, target = &dlg, id] { StopTimer(target, id); });
}

void Win32Host::StartTimer(CDialog* dlg, int id, int periodMs)
{
    // Only a dialog with a window has timers, as only a window does.
    if (!WindowFor(dlg))
        return;
    UINT_PTR& timer = m_timers[{dlg, id}];
    if (timer == 0) {
        timer = m_nextTimer++;
        m_timerTargets[timer] = {dlg, id};
    }
    ::SetTimer(m_hostWindow, timer, static_cast<UINT>(std::max(periodMs, 1)), nullptr);
}

void Win32Host::StopTimer(const CDialog* dlg, int id)
{
    const auto it = m_timers.find({dlg, id});
    if (it == m_timers.end())
        return;
    // Also takes a tick already queued off the queue.
    ::KillTimer(m_hostWindow, it->second);
    m_timerTargets.erase(it->second);
    m_timers.erase(it);
}

void Win32Host::Tick(UINT_PTR timer)
{
    const auto it = m_timerTargets.find(timer);
    if (it == m_timerTargets.end())
        return;
    const auto [dlg, id] = it->second;
    dlg->TimerTick(id);
}

void Win32Host::KillTimersOf(const CDialog& dlg)
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == &dlg) {
            ::KillTimer(m_hostWindow, it->second);
            m_timerTargets.erase(it->second);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void Win32Host::WaitPumping(const std::function<bool()>& done)
{
    // The handler that waits has not returned: the operator's clicks and
    // keys stay queued, to be handled in order after it, so that no handler
    // runs inside another. Painting, timers, posted work and the modal
    // loops of message boxes (which take their own input) go on. The poll
    // looks at `done` even when nothing else happens (a worker ending sends
    // no message).
    constexpr UINT kServed = PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE;
    while (!done()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, kPollMs, QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE, 0);
        MSG msg;
        while (!done() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | kServed)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            Dispatch(msg);
        }
    }
}

// ---- message boxes --------------------------------------------------------------

int Win32Host::MessageBox(CDialog* owner, const std::string& text, const std::string& caption, unsigned type)
{
    const bool ui = IsUiThread();
    const BoxPtr box = m_boxes.Ask(owner, text, caption, type, ui);
    if (!box)
        return IDCANCEL;
    if (ui)
        ShowBox(box);
    else
        Post([this, box] { ShowBox(box); });
    return m_boxes.WaitForAnswer(*box);
}

LRESULT CALLBACK Win32Host::BoxHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The first dialog window made while a box is being shown is the box.
    if (code == HCBT_CREATEWND && t_boxWindow) {
        const auto hwnd = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = {};
        GetClassNameW(hwnd, name, 16);
        if (std::wstring(name) == L"#32770") {
            *t_boxWindow = hwnd;
            const LRESULT next = CallNextHookEx(nullptr, code, wParam, lParam);
            EndBoxHook();
            return next;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Win32Host::ShowBox(const BoxPtr& box)
{
    if (m_boxes.IsAnswered(*box))
        return;
    // The box's window is looked up as it is made, so that the host can
    // close it when it cancels the box.
    EndBoxHook();
    t_boxWindow = &m_boxWindows[box];
    t_boxHook = SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
    HWND owner = ParentWindow(box->owner);
    // Only the OK button, as the station asks for; its icon as asked.
    const UINT style = MB_OK | (box->type & MB_ICONMASK) | (owner ? 0 : MB_TASKMODAL);
    MessageBoxW(owner, Utf16(box->text).c_str(), Utf16(box->caption).c_str(), style);
    EndBoxHook();
    m_boxWindows.erase(box);
    // Closing an OK box in any way answers OK; only the host's cancelling
    // answers IDCANCEL, and that is settled already.
    m_boxes.Answer(box, IDOK);
}

void Win32Host::CloseCancelled(const std::vector<BoxPtr>& boxes)
{
    if (boxes.empty())
        return;
    if (IsUiThread())
        CloseBoxWindows(boxes);
    else
        Post([this, boxes] { CloseBoxWindows(boxes); });
}

void Win32Host::CloseBoxWindows(const std::vector<BoxPtr>& boxes)
{
    for (const auto& box : boxes) {
        const auto it = m_boxWindows.find(box);
        if (it != m_boxWindows.end() && it->second && IsWindow(it->second))
            EndDialog(it->second, IDCANCEL);
    }
}
