#pragma once
// A file rewritten whole so that a reader (a browser reloading a page)
// finds either the old text or the new one, never a part: the new text is
// written to a fresh file beside it, which is then renamed over it. A name
// that holds a directory, FIFO or device is refused; the fresh file is made
// exclusively (a link planted at its name is not followed) and removed
// again when anything fails.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class ReplacedFile {
public:
    // None when `path` holds `contents`; else the reason, naming the file.
    static std::optional<std::string> Write(const std::filesystem::path& path, std::string_view contents);

private:
    static std::filesystem::path FreshNameBeside(const std::filesystem::path& path);
    static std::optional<std::string> WriteNew(const std::filesystem::path& path, std::string_view contents);
};

} // namespace vantrel
