/*
 * Asks Windows for the computer and user names in UTF-16 and turns them into UTF-8, giving
 * "unknown" when a call fails or the name is empty.
 */
#include "platform/Account.h"

#include <windows.h>

#include <string>

namespace vantrel {

namespace {

std::string Utf8(const wchar_t* text, int length)
{
    // This call only measures; with an explicit length the size counts no terminating null.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return "unknown";
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

std::string Account::HostName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size) || size == 0)
        return "unknown";
    return Utf8(name, static_cast<int>(size));
}

std::string Account::LoginName()
{
    wchar_t name[257];
    DWORD size = 257;
    // The size includes the terminating null.
    if (!GetUserNameW(name, &size) || size <= 1)
        return "unknown";
    // For the name "user" size is 5, so 4 characters are converted.
    return Utf8(name, static_cast<int>(size - 1));
}

} // namespace vantrel
