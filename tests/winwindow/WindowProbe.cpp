// Looks at another program's window the way a test needs to, without
// touching it: where its controls and tool-bar buttons are on the screen
// (for real clicks through the X server) and what its controls show.
//
//   vantrel-probe window CAPTION SECONDS          the window's screen rectangle
//   vantrel-probe control CAPTION ID              a control's screen rectangle
//   vantrel-probe tool CAPTION COMMAND            a tool-bar button's rectangle
//   vantrel-probe item CAPTION ID TEXT            the index of TEXT in a combo box
//   vantrel-probe text CAPTION ID                 a control's text
//   vantrel-probe wait CAPTION ID NEEDLE SECONDS  waits until the text holds NEEDLE
//   vantrel-probe close CAPTION                   asks the window to close, as its
//                                                 close box does
//   vantrel-probe menu SECONDS                    waits until a menu is open
//
// Rectangles print as "X Y WIDTH HEIGHT"; texts in UTF-8. The exit status is
// 1 when the window, control or text is not found (in time), 2 on misuse.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring Wide(const std::string& text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Utf8(const std::wstring& text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

bool WaitUntil(double seconds, const auto& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

HWND FindTopLevel(const std::string& caption)
{
    const HWND window = FindWindowW(nullptr, Wide(caption).c_str());
    return window && IsWindowVisible(window) ? window : nullptr;
}

struct ChildSearch {
    int id;
    const wchar_t* className;
    HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM param)
{
    auto& search = *reinterpret_cast<ChildSearch*>(param);
    if (search.className) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (lstrcmpiW(name, search.className) != 0)
            return TRUE;
    } else if (GetDlgCtrlID(child) != search.id) {
        return TRUE;
    }
    search.found = child;
    return FALSE;
}

// Controls may sit in a container below the tool bar: every descendant counts.
HWND FindChild(HWND window, int id, const wchar_t* className = nullptr)
{
    ChildSearch search{id, className};
    EnumChildWindows(window, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void PrintRect(const RECT& r)
{
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Memory in the window's own process, for the messages whose argument is a
// pointer that Windows does not carry across processes.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, std::size_t size) : m_size(size)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (m_process)
            m_address = VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBuffer()
    {
        if (m_address)
            VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
        if (m_process)
            CloseHandle(m_process);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool Valid() const { return m_address != nullptr; }
    LPARAM Address() const { return reinterpret_cast<LPARAM>(m_address); }
    bool Write(const void* data, std::size_t size)
    {
        return size <= m_size && WriteProcessMemory(m_process, m_address, data, size, nullptr);
    }
    bool Read(void* data, std::size_t size) const
    {
        return size <= m_size && ReadProcessMemory(m_process, m_address, data, size, nullptr);
    }

private:
    std::size_t m_size;
    HANDLE m_process = nullptr;
    void* m_address = nullptr;
};

std::string TextOf(HWND control)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        5000, &copied);
    text.resize(copied);
    return Utf8(text);
}

int Window(const std::string& caption, double seconds)
{
    HWND window = nullptr;
    if (!WaitUntil(seconds, [&] { return (window = FindTopLevel(caption)) != nullptr; }))
        return 1;
    RECT r{};
    GetWindowRect(window, &r);
    PrintRect(r);
    return 0;
}

int Control(HWND window, int id)
{
    const HWND control = FindChild(window, id);
    RECT r{};
    if (!control || !GetWindowRect(control, &r))
        return 1;
    PrintRect(r);
    return 0;
}

int Tool(HWND window, int command)
{
    const HWND bar = FindChild(window, 0, TOOLBARCLASSNAMEW);
    if (!bar)
        return 1;
    const auto index = SendMessageW(bar, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0);
    RemoteBuffer buffer(bar, sizeof(RECT));
    RECT r{};
    if (index < 0 || !buffer.Valid() || !SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), buffer.Address())
        || !buffer.Read(&r, sizeof r))
        return 1;
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&r), 2);
    PrintRect(r);
    return 0;
}

int Item(HWND window, int id, const std::string& text)
{
    const HWND combo = FindChild(window, id);
    const std::wstring wide = Wide(text);
    RemoteBuffer buffer(combo, (wide.size() + 1) * sizeof(wchar_t));
    if (!combo || !buffer.Valid() || !buffer.Write(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t)))
        return 1;
    const auto index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), buffer.Address());
    if (index == CB_ERR)
        return 1;
    std::printf("%ld\n", static_cast<long>(index));
    return 0;
}

int Text(HWND window, int id)
{
    const HWND control = FindChild(window, id);
    if (!control)
        return 1;
    std::printf("%s\n", TextOf(control).c_str());
    return 0;
}

int Wait(HWND window, int id, const std::string& needle, double seconds)
{
    std::string text;
    const bool found = WaitUntil(seconds, [&] {
        const HWND control = FindChild(window, id);
        text = control ? TextOf(control) : std::string();
        return text.find(needle) != std::string::npos;
    });
    std::printf("%s\n", text.c_str());
    return found ? 0 : 1;
}

// An open menu is a visible top-level window of the system's menu class.
int Menu(double seconds)
{
    return WaitUntil(seconds, [] {
               const HWND menu = FindWindowW(L"#32768", nullptr);
               return menu && IsWindowVisible(menu);
           })
        ? 0
        : 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: vantrel-probe window|control|tool|item|text|wait|close|menu ...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2)
        return Usage();
    const std::string& verb = args[0];
    if (verb == "menu" && args.size() == 2)
        return Menu(std::atof(args[1].c_str()));
    if (verb == "window" && args.size() == 3)
        return Window(args[1], std::atof(args[2].c_str()));
    const HWND window = FindTopLevel(args[1]);
    if (!window) {
        std::fprintf(stderr, "vantrel-probe: no window \"%s\"\n", args[1].c_str());
        return 1;
    }
    if (verb == "control" && args.size() == 3)
        return Control(window, std::atoi(args[2].c_str()));
    if (verb == "tool" && args.size() == 3)
        return Tool(window, std::atoi(args[2].c_str()));
    if (verb == "item" && args.size() == 4)
        return Item(window, std::atoi(args[2].c_str()), args[3]);
    if (verb == "text" && args.size() == 3)
        return Text(window, std::atoi(args[2].c_str()));
    if (verb == "close" && args.size() == 2)
        return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    if (verb == "wait" && args.size() == 5)
        return Wait(window, std::atoi(args[2].c_str()), args[3], std::atof(args[4].c_str()));
    return Usage();
}
