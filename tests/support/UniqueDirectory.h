#pragma once
// A new directory under the system's temporary one, closed to others as
// mkdtemp makes it, but made without mkdtemp, which Windows lacks.
#include <filesystem>
#include <random>
#include <string>

inline std::filesystem::path MakeUniqueDirectory(const std::string& prefix)
{
    std::random_device random;
    std::filesystem::path path;
    do {
        path = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path));
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}
