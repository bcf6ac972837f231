#pragma once

#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Writes the lines, each ended by '\n', to a file in the directory and returns its path.
    std::string WriteFile(const std::string& name, const std::vector<std::string>& lines) const;
    std::string ReadFile(const std::string& name) const;

private:
    std::string m_path;
};
