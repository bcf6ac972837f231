#pragma once
// The framework's texts are UTF-8; Windows takes UTF-16 (the ...W calls).
#include <string>

namespace vantrel {

std::wstring Utf16(const std::string& utf8);
std::string Utf8(const std::wstring& utf16);

} // namespace vantrel
