#pragma once
// A fresh directory under the system's temporary one, that only its user
// may enter, removed with the object. Made by mkdtemp on Linux (posix/),
// by CreateDirectoryW under a name not yet taken on Windows (win32/).
#include <filesystem>
#include <string>

class TemporaryDirectory {
public:
    // Throws std::runtime_error when no directory can be made.
    explicit TemporaryDirectory(const std::string& prefix = "vantrel");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    // The new directory "PREFIX-XXXXXX" under the temporary one.
    static std::filesystem::path Make(const std::string& prefix);

    std::filesystem::path m_path;
};
