/*
 * Rebuilds the arguments from the process's wide command line and ignores the narrow ones passed
 * in, which may have lost characters outside the ANSI code page.
 */
#include "platform/Utf8Arguments.h"

#include <windows.h>
#include <shellapi.h>

namespace vantrel {

namespace {

std::string Utf8Of(const wchar_t* wide)
{
    // Length -1 makes the count include the terminating null: an empty word gives 1, a failure 0.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back(); // the terminating null
    return utf8;
}

} // namespace

std::vector<std::string> Utf8Arguments::Words(int, char**)
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> words;
    for (int i = 0; wide && i < count; ++i)
        words.push_back(Utf8Of(wide[i]));
    // One block holds the pointers and the strings, so it is freed once, after the copying.
    LocalFree(wide);
    return words;
}

} // namespace vantrel
