#pragma once
// The station keeps its texts, paths among them, as UTF-8. A
// std::filesystem::path made from a plain string reads it in the system's
// narrow encoding, which on Windows is an ANSI code page, and path::string()
// writes in it: paths are made from UTF-8 and told as UTF-8 through here.
#include <filesystem>
#include <string>

namespace vantrel {

inline std::filesystem::path Utf8Path(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Text(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// A name the caller gave, relative to the current directory, made absolute.
inline std::string AbsoluteUtf8(const std::string& utf8)
{
    return Utf8Text(std::filesystem::absolute(Utf8Path(utf8)));
}

} // namespace vantrel
