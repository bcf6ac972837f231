#pragma once
// A fresh directory that only its user may enter, removed with everything in
// it when the object goes. Made by mkdtemp on Linux (posix/), by
// CreateDirectoryW under a name not yet taken on Windows (win32/).
#include <filesystem>
#include <string>

namespace vantrel {

class TemporaryDirectory {
public:
    // The directory "PREFIX-XXXXXX" under `base`, the system's temporary
    // directory unless another is given. Throws std::runtime_error when no
    // directory can be made.
    explicit TemporaryDirectory(const std::string& prefix = "vantrel",
                                const std::filesystem::path& base = std::filesystem::temp_directory_path());
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    static std::filesystem::path Make(const std::filesystem::path& base, const std::string& prefix);

    std::filesystem::path m_path;
};

} // namespace vantrel
