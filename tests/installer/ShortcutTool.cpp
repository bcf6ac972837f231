// Reads a Windows shortcut (.lnk) through the shell's own IShellLinkW, as
// Explorer reads it, for the installer's test:
//
//   vantrel-shortcut show LNK    the target, the arguments and the working
//                                directory, one a line, as the link holds them
//   vantrel-shortcut start LNK   starts the link's command in its working
//                                directory, both with the environment's
//                                %NAMES% expanded as the shell expands them,
//                                and ends with the command's exit status
//
// Texts print in UTF-8. The exit status is 2 on misuse, 1 when the link
// cannot be read or its command not started.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::wstring Expanded(const std::wstring& text)
{
    const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    std::wstring expanded(size, L'\0');
    ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
    expanded.resize(size > 0 ? size - 1 : 0);
    return expanded;
}

struct Shortcut {
    std::wstring target;
    std::wstring arguments;
    std::wstring directory;
};

bool Read(const wchar_t* file, Shortcut& shortcut)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* persist = nullptr;
    bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                SUCCEEDED(persist->Load(file, STGM_READ));
    wchar_t text[4096] = {};
    // The raw path: SLGP_RAWPATH keeps the %NAMES% a link may hold.
    read = read && SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH));
    shortcut.target = text;
    read = read && SUCCEEDED(link->GetArguments(text, 4096));
    shortcut.arguments = text;
    read = read && SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH));
    shortcut.directory = text;
    if (persist)
        persist->Release();
    link->Release();
    return read;
}

int Start(const Shortcut& shortcut)
{
    std::wstring line = L"\"" + Expanded(shortcut.target) + L"\" " + Expanded(shortcut.arguments);
    const std::wstring directory = Expanded(shortcut.directory);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &process)) {
        std::fprintf(stderr, "vantrel-shortcut: cannot start %s in %s (error %lu)\n", Utf8(line).c_str(),
                     Utf8(directory).c_str(), GetLastError());
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 || (std::wstring(argv[1]) != L"show" && std::wstring(argv[1]) != L"start")) {
        std::fprintf(stderr, "usage: vantrel-shortcut show|start LNK\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Shortcut shortcut;
    if (!Read(argv[2], shortcut)) {
        std::fprintf(stderr, "vantrel-shortcut: cannot read the shortcut\n");
        return 1;
    }
    if (std::wstring(argv[1]) == L"show") {
        std::printf("%s\n%s\n%s\n", Utf8(shortcut.target).c_str(), Utf8(shortcut.arguments).c_str(),
                    Utf8(shortcut.directory).c_str());
        return 0;
    }
    return Start(shortcut);
}
