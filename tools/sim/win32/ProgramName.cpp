/*
 * Derives the name from the running executable's own path and ignores the argument, so
 * Bat\GPS50.EXE gives gps50.
 */
#include "sim/ProgramName.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace vantrel::sim {

std::string ProgramName::Of(const char*)
{
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    // A result equal to the buffer size means the path was cut short, so the buffer doubles.
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    std::string name = std::filesystem::path(std::wstring(path.data(), length)).stem().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

} // namespace vantrel::sim
