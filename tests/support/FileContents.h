#pragma once
// Whole files put and read back byte for byte, and the names a directory
// holds, for tests that check what the code under test wrote.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

inline std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.string().c_str(), "rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, got);
        std::fclose(f);
    }
    return bytes;
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    if (std::FILE* f = std::fopen(path.string().c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Writes the lines, each ended by '\n', and returns the file's path.
inline std::string WriteFileLines(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + '\n';
    WriteFileBytes(path, bytes);
    return path.string();
}

// The names of the entries, each followed by a space, to see that no
// temporary file was left over.
inline std::string EntryNames(const std::filesystem::path& directory)
{
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names += entry.path().filename().string() + " ";
    return names;
}

} // namespace vantrel
