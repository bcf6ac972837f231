#include "settings/ProfileFile.h"

#include "platform/win32/SystemMessage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <windows.h>

namespace vantrel {

// A path's native form here is UTF-16, made from the UTF-8 names the
// station uses when the path is made: its c_str() goes to the wide calls.
namespace fs = std::filesystem;

namespace {

bool ReadAll(HANDLE file, std::string& bytes, std::size_t maxBytes, bool& tooLarge)
{
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (bytes.size() + got > maxBytes) {
            tooLarge = true;
            return false;
        }
        bytes.append(buffer, got);
    }
}

bool WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD put = 0;
        if (!WriteFile(file, bytes.data(), chunk, &put, nullptr)) {
            return false;
        }
        bytes.remove_prefix(put);
    }
    return true;
}

bool IsDirectory(const std::wstring& name)
{
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows refuses to open a read-only file for writing, but wine run by
// root does not; the attribute itself is what says no.
bool IsReadOnly(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return !GetFileInformationByHandle(file, &information)
        || (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Creates a new, empty file beside `target`, which the directory's
// inherited permissions govern; its path goes to `temp`.
HANDLE CreateBeside(const fs::path& target, fs::path& temp)
{
    static std::atomic<unsigned> s_sequence{0};
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = L".";
        name.append(target.filename().wstring()).append(L".").append(std::to_wstring(GetCurrentProcessId()));
        name.append(L".").append(std::to_wstring(s_sequence.fetch_add(1)));
        temp = directory / name;
        // No security attributes: a runner the station starts inherits no handle.
        const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// A reader that has the target open for a moment (the window's thread while
// the worker saves) may make the system refuse to replace it: the save
// tries again for a short while before it fails.
bool MoveOver(const fs::path& temp, const fs::path& target)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD reason = GetLastError();
        if (reason != ERROR_SHARING_VIOLATION && reason != ERROR_ACCESS_DENIED) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

// Every share mode is granted, so that a save may replace the file while
// another thread reads it. A device at the name (NUL, a COM port) opens
// without waiting and is refused before a byte of it is read.
ProfileFile::Contents ProfileFile::Read(const fs::path& file, bool forWriting, std::size_t maxBytes)
{
    Contents contents;
    const std::wstring& name = file.native();
    const DWORD access = forWriting ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const HANDLE handle = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        const bool missing = reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND;
        contents.state = missing ? State::Missing : State::Failed;
        contents.problem = IsDirectory(name) ? "not a regular file" : SystemMessage(reason);
        return contents;
    }
    bool tooLarge = false;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        contents.problem = "not a regular file";
    } else if (forWriting && IsReadOnly(handle)) {
        contents.problem = SystemMessage(ERROR_ACCESS_DENIED);
    } else if (!ReadAll(handle, contents.bytes, maxBytes, tooLarge)) {
        contents.state = tooLarge ? State::TooLarge : State::Failed;
        contents.problem = tooLarge ? std::string() : SystemMessage(GetLastError());
        contents.bytes.clear();
    } else {
        contents.state = State::Read;
    }
    CloseHandle(handle);
    return contents;
}

// The new file keeps no attributes of the one it replaces: a read-only
// file is never replaced (Read for writing refuses it), and its access
// rights come from the directory, as those of the file it replaces did
// unless someone set them by hand.
bool ProfileFile::Replace(const fs::path& target, std::string_view bytes, const Contents*)
{
    fs::path temp;
    const HANDLE file = CreateBeside(target, temp);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
    written = CloseHandle(file) && written;
    if (!written || !MoveOver(temp, target)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

} // namespace vantrel
