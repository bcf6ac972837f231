#include "platform/RegularFile.h"

#include "platform/win32/SystemMessage.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace vantrel {

namespace {

std::wstring Wide(const std::string& utf8)
{
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

const char* KindOf(DWORD type)
{
    switch (type) {
    case FILE_TYPE_CHAR:
        return "a device";
    case FILE_TYPE_PIPE:
        return "a pipe";
    default:
        return "not a regular file";
    }
}

} // namespace

int RegularFile::Open(const std::string& path, int flags, std::string& error, mode_t)
{
    const std::wstring name = Wide(path);
    const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    const DWORD desired = access == O_WRONLY ? GENERIC_WRITE
                          : access == O_RDWR ? GENERIC_READ | GENERIC_WRITE
                                             : GENERIC_READ;
    const DWORD disposition = (flags & O_CREAT) ? OPEN_ALWAYS : OPEN_EXISTING;
    // No security attributes: the handle is not inherited, so a runner the
    // station starts holds none of its files. Opening never waits, not even
    // for a pipe or a device at the name; those are refused below.
    HANDLE handle = CreateFileW(name.c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        const bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        error = path + ": " + (directory ? std::string("a directory, not a regular file") : SystemMessage(reason));
        return -1;
    }
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        error = path + ": " + KindOf(type) + ", not a regular file";
        CloseHandle(handle);
        return -1;
    }
    // Truncated only once the file is known to be regular, as on Linux.
    if ((flags & O_TRUNC) != 0 && !SetEndOfFile(handle)) {
        error = path + ": " + SystemMessage(GetLastError());
        CloseHandle(handle);
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags & O_APPEND);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        CloseHandle(handle);
    }
    return fd;
}

std::FILE* RegularFile::StreamOf(int fd, const char* mode)
{
    return ::_fdopen(fd, mode);
}

} // namespace vantrel
