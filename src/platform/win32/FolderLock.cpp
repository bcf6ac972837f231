#include "platform/FolderLock.h"

#include "platform/win32/SystemMessage.h"

#include <windows.h>

namespace vantrel {

struct FolderLock::Hold {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

namespace {

// The byte locked lies far beyond the holder's name: a locked range cannot be
// read, and the next station reads the name to say who holds the folder.
constexpr DWORD kLockedByte = 0x40000000;

bool LockHeld(HANDLE handle, DWORD flags)
{
    OVERLAPPED at{};
    at.Offset = kLockedByte;
    return LockFileEx(handle, flags, 0, 1, 0, &at) != 0;
}

// The content of the holder's file.
std::string ContentOf(HANDLE handle)
{
    char text[512] = {};
    DWORD got = 0;
    OVERLAPPED at{};
    ReadFile(handle, text, sizeof text - 1, &got, &at);
    return std::string(text, got);
}

} // namespace

std::unique_ptr<FolderLock> FolderLock::Take(const std::filesystem::path& folder, const std::string& holder,
                                             std::string& refusal)
{
    const std::filesystem::path path = folder / kFileName;
    // Not inherited: a runner the station starts does not keep the folder.
    HANDLE handle = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        refusal = "the folder cannot be locked: " + SystemMessage(GetLastError());
        return nullptr;
    }
    if (!LockHeld(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY)) {
        const DWORD reason = GetLastError();
        refusal = reason == ERROR_LOCK_VIOLATION ? "the folder is in use by " + HolderText(ContentOf(handle))
                                                 : "the folder cannot be locked: " + SystemMessage(reason);
        CloseHandle(handle);
        return nullptr;
    }
    const std::string content = Content(holder, GetCurrentProcessId());
    DWORD written = 0;
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(handle);
    WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    return std::unique_ptr<FolderLock>(new FolderLock(std::make_unique<Hold>(Hold{handle})));
}

FolderLock::FolderLock(std::unique_ptr<Hold> hold) : m_hold(std::move(hold)) {}

FolderLock::~FolderLock()
{
    SetFilePointer(m_hold->handle, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(m_hold->handle);
    // Closing the handle lets go of the lock, as the end of the process does.
    CloseHandle(m_hold->handle);
}

} // namespace vantrel
