#pragma once
// The station keeps its texts, paths among them, as UTF-8. A
// std::filesystem::path made from a plain string reads it in the system's
// narrow encoding, which on Windows is an ANSI code page: paths are made
// from UTF-8 through here.
#include <filesystem>
#include <string>

namespace vantrel {

inline std::filesystem::path Utf8Path(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace vantrel
