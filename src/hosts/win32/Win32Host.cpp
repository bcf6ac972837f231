#include "hosts/win32/Win32Host.h"

#include "framework/CDialog.h"
#include "hosts/win32/Utf16.h"
#include "hosts/win32/Win32Artwork.h"
#include "hosts/win32/Win32DialogWindow.h"
#include "hosts/win32/Win32SkyView.h"

namespace vantrel {

namespace {

// One flush per frame of a 60-Hz screen: changes closer together than this
// are shown together.
constexpr UINT kFrameMs = 16;
// How often WaitPumping looks at its condition when nothing else wakes it.
constexpr DWORD kPollMs = 5;

constexpr UINT kTaskMessage = WM_APP + 1;      // lParam: a std::function<void()> to run and delete
constexpr UINT_PTR kFrameTimer = 1;
// A dialog's timer has the id of its key after the frame's timer.
constexpr UINT_PTR kDialogTimerBase = kFrameTimer;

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

HWND HandleOf(HostWindow* window)
{
    return window ? static_cast<Win32DialogWindow*>(window)->Handle() : nullptr;
}

void EndBoxHook()
{
    if (t_boxHook)
        UnhookWindowsHookEx(t_boxHook);
    t_boxHook = nullptr;
    t_boxWindow = nullptr;
}

} // namespace

Win32Host::Win32Host()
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
    ShutDownBoxes();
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
    case WM_TIMER:
        if (wParam == kFrameTimer) {
            ::KillTimer(m_hostWindow, kFrameTimer);
            FlushNow();
        } else {
            TimerFired(static_cast<TimerKey>(wParam - kDialogTimerBase));
        }
        return 0;
    default:
        return DefWindowProcW(m_hostWindow, message, wParam, lParam);
    }
}

// ---- modal dialogs -------------------------------------------------------------

std::unique_ptr<HostWindow> Win32Host::OpenWindow(CDialog& dlg, HostWindow* owner)
{
    HWND ownerHandle = HandleOf(owner);
    return std::make_unique<Win32DialogWindow>(dlg, ownerHandle, m_smallIcon, m_bigIcon);
}

void Win32Host::ServeModal(HostWindow& window, HostWindow* owner, const bool& ended)
{
    auto& dialogWindow = static_cast<Win32DialogWindow&>(window);
    HWND hwnd = dialogWindow.Handle();
    HWND ownerHandle = HandleOf(owner);
    dialogWindow.AddSystemMenuItems();
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    // Modal: the window it belongs to takes no input meanwhile.
    if (ownerHandle)
        EnableWindow(ownerHandle, FALSE);
    while (!ended) {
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
    if (ownerHandle)
        EnableWindow(ownerHandle, TRUE);
}

void Win32Host::WakeModal(HostWindow&)
{
    // The modal loop may be waiting for a message.
    PostMessageW(m_hostWindow, WM_NULL, 0, 0);
}

void Win32Host::HideWindow(HostWindow& window)
{
    ShowWindow(static_cast<Win32DialogWindow&>(window).Handle(), SW_HIDE);
}

HWND Win32Host::WindowOf(const CDialog& dlg) const
{
    const auto* window = static_cast<const Win32DialogWindow*>(WindowFor(&dlg));
    return window ? window->Handle() : nullptr;
}

Win32DialogWindow* Win32Host::DialogWindowOf(HWND hwnd) const
{
    if (!hwnd)
        return nullptr;
    return static_cast<Win32DialogWindow*>(WindowWhere([hwnd](const HostWindow& window) {
        return static_cast<const Win32DialogWindow&>(window).Handle() == hwnd;
    }));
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

// ---- posted work, timers, waiting --------------------------------------------

void Win32Host::Post(std::function<void()> task)
{
    auto* posted = new std::function<void()>(std::move(task));
    if (!PostMessageW(m_hostWindow, kTaskMessage, 0, reinterpret_cast<LPARAM>(posted)))
        delete posted;
}

void Win32Host::StartFrame()
{
    ::SetTimer(m_hostWindow, kFrameTimer, kFrameMs, nullptr);
}

void Win32Host::StartNativeTimer(TimerKey key, int periodMs)
{
    ::SetTimer(m_hostWindow, kDialogTimerBase + key, static_cast<UINT>(periodMs), nullptr);
}

void Win32Host::StopNativeTimer(TimerKey key)
{
    // Also takes a tick already queued off the queue.
    ::KillTimer(m_hostWindow, kDialogTimerBase + key);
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

void Win32Host::ShowBox(const BoxPtr& box, HostWindow* owner, bool)
{
    // The box's window is looked up as it is made, so that the host can
    // close it when it cancels the box.
    EndBoxHook();
    t_boxWindow = &m_boxWindows[box];
    t_boxHook = SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
    HWND ownerHandle = HandleOf(owner);
    // Only the OK button, as the station asks for; its icon as asked.
    const UINT style = MB_OK | (box->type & MB_ICONMASK) | (ownerHandle ? 0 : MB_TASKMODAL);
    MessageBoxW(ownerHandle, Utf16(box->text).c_str(), Utf16(box->caption).c_str(), style);
    EndBoxHook();
    m_boxWindows.erase(box);
    BoxClosed(box);
}

void Win32Host::CloseBoxes(const std::vector<BoxPtr>& boxes)
{
    for (const auto& box : boxes) {
        const auto it = m_boxWindows.find(box);
        if (it != m_boxWindows.end() && it->second && IsWindow(it->second))
            EndDialog(it->second, IDCANCEL);
    }
}

} // namespace vantrel
