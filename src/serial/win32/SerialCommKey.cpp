#include "serial/win32/SerialCommKey.h"

#include <windows.h>

namespace vantrel {

namespace {

constexpr DWORD kNameChars = 254;
constexpr DWORD kDataBytes = 254;

// Registry data as text: up to its first NUL, whatever the value's type.
std::string DataText(const BYTE* data, DWORD size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    return text.substr(0, text.find('\0'));
}

} // namespace

std::vector<DeviceEntry> SerialCommKey::Read(const std::string& subKey)
{
    std::vector<DeviceEntry> entries;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return entries;
    for (DWORD index = 0; index < kMaxValues; ++index) {
        char name[kNameChars];
        BYTE data[kDataBytes];
        DWORD nameChars = kNameChars;
        DWORD dataBytes = kDataBytes;
        DWORD type = 0;
        if (RegEnumValueA(key, index, name, &nameChars, nullptr, &type, data, &dataBytes) != ERROR_SUCCESS)
            break;
        entries.push_back({std::string(name, nameChars), DataText(data, dataBytes)});
    }
    RegCloseKey(key);
    return entries;
}

} // namespace vantrel
